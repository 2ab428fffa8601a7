#!/usr/bin/env python3
"""Gera o catálogo de serviços da SEFAZ (FiscalNFeServicos.ini) a partir das tabelas publicadas:
endereços dos serviços por autorizador (sefaz-webservices.csv), autorizador de cada UF por
modelo (ufs-autorizador.csv), endereços do QR-Code e da consulta da NFC-e (nfce-qrcode-urls.csv) e
namespace e operação de cada serviço da versão 4 nos WSDL nacionais (wsdl-soap-v4.csv).

    python3 gerar_servicos.py <pasta dos CSV> <arquivo de saída>

Os quatro CSV ficam nesta pasta, copiados da publicação; o catálogo gerado é ../FiscalNFeServicos.ini.

Seções NFe_/NFCe_ + UF ou autorizador + _P (produção) ou _H (homologação); chaves
<serviço>_<versão>. Uma UF atendida por outro autorizador recebe Usar=<seção do autorizador>;
cada seção de UF da NFC-e leva URL-QRCode e URL-ConsultaNFCe exatamente como publicados.
As seções WSDL_V4 e SOAP_V4 dão o namespace e a ação SOAP de cada serviço; WSDL_V4_SP, SOAP_V4_SP e
SOAP_V4_BA, os dos serviços de SP e da BA, e as seções NFe_BA_* apontam para a sua com SoapAction=.
"""
import csv
import sys
from pathlib import Path

# Nomes das tabelas publicadas que o programa conhece por outro nome.
NOMES = {
    "CadConsultaCadastro": "NfeConsultaCadastro",
    "CscNFCe": "AdministrarCSCNFCe",
    "RecepcaoEPEC": "EventoEPEC",
}
AUTORIZADORES = {
    "55": ["SVAN", "SVRS", "SVC-AN", "SVC-RS", "AN"],
    "65": ["SVAN", "SVRS"],
}
PREFIXO = {"55": "NFe", "65": "NFCe"}
# Seções de namespace (WSDL) e de ação SOAP da versão 4: (nome, só os serviços deste autorizador
# da NF-e ou None para todos, tipo); e as seções de UF que apontam para uma delas.
SECOES_V4 = [
    ("WSDL_V4", None, "wsdl"),
    ("SOAP_V4", None, "soap"),
    ("WSDL_V4_SP", "SP", "wsdl"),
    ("SOAP_V4_SP", "SP", "soap"),
    ("SOAP_V4_BA", "BA", "soap"),
]
SOAP_ACTION = {"BA": "SOAP_V4_BA"}
AMBIENTES = [("1", "P"), ("2", "H")]


def ler(caminho):
    with open(caminho, encoding="utf-8", newline="") as arquivo:
        return list(csv.DictReader(arquivo, delimiter=";"))


def gerar(pasta):
    servicos = ler(pasta / "sefaz-webservices.csv")
    ufs = ler(pasta / "ufs-autorizador.csv")
    qrcode = {(l["uf"], l["tpAmb"]): l for l in ler(pasta / "nfce-qrcode-urls.csv")}
    wsdl = ler(pasta / "wsdl-soap-v4.csv")

    enderecos = {}  # (modelo, autorizador, tpAmb) -> [(chave, url)] in file order
    for linha in servicos:
        nome = NOMES.get(linha["servico"], linha["servico"])
        chave = f"{nome}_{linha['versao']}"
        enderecos.setdefault((linha["modelo"], linha["autorizador"], linha["tpAmb"]), []).append((chave, linha["url"]))

    linhas = ["; Catálogo de serviços da SEFAZ, gerado por gerar_servicos.py; não editar à mão.", ""]

    def secao(nome, chaves):
        linhas.append(f"[{nome}]")
        linhas.extend(f"{chave}={valor}" for chave, valor in chaves)
        linhas.append("")

    for modelo in ("55", "65"):
        prefixo = PREFIXO[modelo]
        for uf in (l for l in ufs if l["modelo"] == modelo):
            for tp_amb, letra in AMBIENTES:
                autorizador = uf["autorizador"]
                if autorizador == uf["uf"]:
                    chaves = list(enderecos.get((modelo, autorizador, tp_amb), []))
                    if modelo == "55" and uf["uf"] in SOAP_ACTION:
                        chaves.append(("SoapAction", SOAP_ACTION[uf["uf"]]))
                else:
                    chaves = [("Usar", f"{prefixo}_{autorizador}_{letra}")]
                if modelo == "65":
                    urls = qrcode[(uf["uf"], tp_amb)]
                    chaves += [("URL-QRCode", urls["url_qrcode"]), ("URL-ConsultaNFCe", urls["url_chave"])]
                secao(f"{prefixo}_{uf['uf']}_{letra}", chaves)
        for autorizador in AUTORIZADORES[modelo]:
            for tp_amb, letra in AMBIENTES:
                secao(f"{prefixo}_{autorizador}_{letra}", enderecos.get((modelo, autorizador, tp_amb), []))

    for nome, autorizador, tipo in SECOES_V4:
        oferecidos = {l["servico"] for l in servicos if l["modelo"] == "55" and l["autorizador"] == autorizador}
        chaves = []
        for linha in wsdl:
            if autorizador is not None and linha["servico"] not in oferecidos:
                continue
            valor = linha["wsdl"] if tipo == "wsdl" else f"{linha['wsdl']}/{linha['operacao']}"
            chaves.append((f"{NOMES.get(linha['servico'], linha['servico'])}_{linha['versao']}", valor))
        secao(nome, chaves)
    return "\n".join(linhas)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    texto = gerar(Path(sys.argv[1]))
    Path(sys.argv[2]).write_text(texto, encoding="utf-8", newline="\n")


if __name__ == "__main__":
    main()
