// The receipt printer's hot path: a whole DANFCe buffer translated into the bytes of one job.
#include "platform/devices/FiscalPosPrinter.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace tolv::devices;

namespace {

// About 350 tagged lines: header, 100 items of three lines, totals, payments, the QR code beside
// the identification in page mode, the tributes and the closing.
QStringList danfce100Itens(const TFiscalPosPrinter& p)
{
    QStringList b;
    // Each list entry is one line of the receipt, and the caller joins them with line feeds.
    b << QStringLiteral("</zera></ce></lf></logo>")
      << QStringLiteral("</ce><c><n>MERCADO DO BAIRRO</n>")
      << QStringLiteral("</ce><c>CNPJ: 11.222.333/0001-81 <n>MERCADO DO BAIRRO COMÉRCIO DE ALIMENTOS LTDA</n>")
      << QStringLiteral("<c>RUA DAS ACÁCIAS, 1234 LOJA 2 CENTRO SÃO JOSÉ DOS CAMPOS-SP 12245-000")
      << QStringLiteral("</ce></fn><c>Fone:<n>(12) 3456-7890</n> I.E.:123.456.789.110")
      << QStringLiteral("</ce><c><n>Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica</n>")
      << QStringLiteral("</ae><c>#  Código       Descrição      Qtde  Un  Valor unit.  Valor total");
    // Numbers are padded with zeros to keep the columns fixed: item 7 prints 007 and the code
    // 7891234560007. Each pass adds three entries, 300 in all.
    for (int i = 1; i <= 100; ++i) {
        b << QStringLiteral("</ae><c>%1 789123456%2 PRODUTO DE TESTE COM DESCRIÇÃO LONGA NÚMERO %3")
                 .arg(i, 3, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0')).arg(i)
          << QStringLiteral("</ae><c>1,00            UN     X 12,90                           12,90")
          << QStringLiteral("</ae><c>Desconto           -0,90                                12,00");
    }
    // These totals are literal text that matches the loop: 100 times 12,90 is 1.290,00, less 100
    // times 0,90 leaves 1.200,00. Changing the item count means changing them too.
    b << QStringLiteral("<c>Qtde. total de itens                                            100")
      << QStringLiteral("<c>Valor total R$                                             1.290,00")
      << QStringLiteral("<c>Desconto total                                               -90,00")
      << QStringLiteral("</ae><c><e>Valor a Pagar R$            1.200,00</e>")
      << QStringLiteral("<c>FORMA DE PAGAMENTO                                   VALOR PAGO R$")
      << QStringLiteral("<c>Dinheiro                                                 1.200,00")
      << QStringLiteral("</ce><c><n>Consulte pela Chave de Acesso em</n>")
      << QStringLiteral("</ce><c>https://www.nfce.fazenda.sp.gov.br/consulta")
      << QStringLiteral("</ce><c>3524 0311 2223 3300 0181 6500 1000 0001 2311 2345 6788")
      << QStringLiteral(" ");
    // Carries the same 44-digit key that is printed above in groups of four.
    const QString qr = QStringLiteral(
        "https://www.homologacao.nfce.fazenda.sp.gov.br/qrcode?p=35240311222333000181650010000001231123456788|2|2|1|"
        "0123456789ABCDEF0123456789ABCDEF01234567");
    // Two entries form a single page-mode block: the first opens it with <mp> and the second
    // closes it with </mp>, so they must stay adjacent and in this order. The second region starts
    // at 270, which is the first one's 10 plus its 260. The line breaks inside the second entry do
    // not add to the list's count.
    b << QStringLiteral("<mp>") + p.ConfigurarRegiaoModoPagina(10, 0, 400, 260)
             + QStringLiteral("<qrcode_tipo>2</qrcode_tipo><qrcode_error>0</qrcode_error><qrcode_largura>4"
                              "</qrcode_largura><qrcode>") + qr + QStringLiteral("</qrcode>")
      << p.ConfigurarRegiaoModoPagina(270, 0, 400, 325)
             + QStringLiteral("\r\n</ce><c><n>CONSUMIDOR NÃO IDENTIFICADO</n>\r\n<n>NFC-e nº 000000123 Série 001"
                              "\r\n14/12/2026 10:15:00</n>\r\n<n>Protocolo de Autorização:</n>\r\n135240000000001"
                              "\r\n<n>Data de Autorização</n>\r\n14/12/2026 10:15:02</fn></mp>");
    b << QStringLiteral("<c>Tributos Incidentes Lei Federal 12.741/12 - Total R$ 300,00 Federal R$ 150,00 "
                        "Estadual R$ 140,00 Municipal R$ 10,00")
      << QStringLiteral("</ce><c>Tolv - PDV | NFC-e") << QStringLiteral("</corte>");
    // The entries so far number 7 + 300 + 10 + 2 + 3 = 322, so 28 filler lines are added. Their
    // accented letters give the character conversion more work. With more than 350 entries already
    // present, nothing is added.
    while (b.size() < 350)
        b << QStringLiteral("<c>Linha de informação complementar do contribuinte, com acentuação: ação, também.");
    return b;
}

// Only MontarJob is timed. The printer object that supplies the region tags for the text also
// translates it, and the text is built once beforehand.
void BM_DanfceParaBytes(benchmark::State& state)
{
    TFiscalPosPrinter p;
    p.SetLinhasEntreCupons(7);
    // join puts line feeds only between entries, so the last line gets its own here.
    const QString texto = danfce100Itens(p).join(QLatin1Char('\n')) + QLatin1Char('\n');
    for (auto _ : state)
        benchmark::DoNotOptimize(p.MontarJob(texto));
}
// No iteration count is fixed, so the library repeats the translation until the timing is steady
// enough to report.
BENCHMARK(BM_DanfceParaBytes)->Unit(benchmark::kMicrosecond);

} // namespace
