#!/usr/bin/env python3
"""Gera os scripts das atualizações 30 a 34 (carga de CAD_CST_IBS_CBS) a partir da tabela
cClassTrib publicada (cclasstrib.csv, separador ';') e da tabela de CST (cst-ibscbs.csv).

    python3 gerar_cclasstrib.py <pasta dos CSV> <pasta de saída>

As linhas saem em ordem de cClassTrib, divididas em cinco lotes pelas faixas abaixo; cada
INSERT ocupa uma linha (os scripts são do modo teScriptMemo3, que junta as linhas com espaço).
"""
import csv
import sys
from pathlib import Path

LOTES = [  # (versão, primeiro cClassTrib, último cClassTrib)
    (30, "000001", "200019"),
    (31, "200020", "410001"),
    (32, "410002", "410026"),
    (33, "410027", "550013"),
    (34, "550014", "830001"),
]

COLUNAS = [
    "CST_CODIGO", "NOME", "DESCRICAO_DETALHADA", "CCLASSTRIB", "NOME_CCLASSTRIB",
    "DESCRICAO_CCLASSTRIB", "LC_214_25", "TIPO_ALIQUOTA", "PRED_IBS", "PRED_CBS",
    "IND_TRIB_REGULAR", "IND_CRED_PRES_OPER", "IND_MONO_PADRAO", "IND_MONO_RETEN", "IND_MONO_RET",
    "IND_MONO_DIF", "IND_ESTORNO_CRED", "DATA_INICIO_VIG", "DATA_FIM_VIG", "DATA_ATUALIZACAO",
    "IND_NFE_ABI", "IND_NFE", "IND_NFCE", "IND_CTE", "IND_CTE_OS", "IND_BPE", "IND_BPE_TA",
    "IND_BPE_TM", "IND_NF3E", "IND_NFSE", "IND_NFSE_VIA", "IND_NFCOM", "IND_NFAG", "IND_NFGAS",
    "IND_DERE", "ANEXO", "LINK", "ATIVO", "DATA_CADASTRO",
]

INDICADORES = ["ind_gTribRegular", "ind_gCredPresOper", "ind_gMonoPadrao", "ind_gMonoReten",
               "ind_gMonoRet", "ind_gMonoDif", "ind_gEstornoCred"]
DOCUMENTOS = ["indNFeABI", "indNFe", "indNFCe", "indCTe", "indCTeOS", "indBPe", "indBPeTA",
              "indBPeTM", "indNF3e", "indNFSe", "indNFSeVia", "indNFCom", "indNFAg", "indNFGas",
              "indDERE"]


def texto(valor):
    valor = (valor or "").strip()
    if not valor:
        return "NULL"
    return "'" + valor.replace("'", "''") + "'"


def numero(valor):
    # Indicador vazio na tabela publicada: fica o padrão da coluna, 0.
    valor = (valor or "").strip()
    if not valor:
        return "0"
    float(valor)  # recusa o que não é número
    return valor


def data(valor):
    valor = (valor or "").strip()
    return "NULL" if not valor else "DATE '%s'" % valor


def main():
    origem, destino = Path(sys.argv[1]), Path(sys.argv[2])
    with open(origem / "cst-ibscbs.csv", encoding="utf-8", newline="") as f:
        nomes_cst = {r["cst"]: r["descricao"] for r in csv.DictReader(f, delimiter=";")}
    with open(origem / "cclasstrib.csv", encoding="utf-8", newline="") as f:
        linhas = sorted(csv.DictReader(f, delimiter=";"), key=lambda r: r["cclasstrib"])

    usadas = 0
    for versao, primeiro, ultimo in LOTES:
        lote = [r for r in linhas if primeiro <= r["cclasstrib"] <= ultimo]
        usadas += len(lote)
        saida = ["-- Tabela de classificação tributária do IBS e da CBS (cClassTrib %s a %s, %d linhas)."
                 % (primeiro, ultimo, len(lote))]
        for r in lote:
            valores = [
                texto(r["cst"]), texto(nomes_cst.get(r["cst"], r["descricao_cst"])),
                texto(r["descricao_cst"]), texto(r["cclasstrib"]), texto(r["nome"]),
                texto(r["descricao"]), texto(r["lc214_dispositivo"]), texto(r["tipo_aliquota"]),
                numero(r["pRedIBS"]), numero(r["pRedCBS"]),
                *[numero(r[c]) for c in INDICADORES],
                data(r["dIniVig"]), data(r["dFimVig"]),
                "NULL" if not r["data_atualizacao"].strip() else "TIMESTAMP '%s 00:00:00'" % r["data_atualizacao"].strip(),
                *[numero(r[c]) for c in DOCUMENTOS],
                texto(r["anexo_lc214"]), texto(r["link"]), "'SIM'", "DATE '2026-01-05'",
            ]
            assert len(valores) == len(COLUNAS)
            saida.append("INSERT INTO CAD_CST_IBS_CBS (%s) VALUES (%s);"
                         % (", ".join(COLUNAS), ", ".join(valores)))
        (destino / ("%03d.sql" % versao)).write_text("\n".join(saida) + "\n", encoding="utf-8")
    if usadas != len(linhas):
        sys.exit("%d linhas fora das faixas dos lotes" % (len(linhas) - usadas))


if __name__ == "__main__":
    main()
