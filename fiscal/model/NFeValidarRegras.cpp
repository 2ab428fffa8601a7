/*
 * Checks a filled NF-e or NFC-e against rejection rules and gathers a line of text for each one
 * broken. The rules are rows of tables: a code, a scope, a message and a function that returns
 * true on failure. Validar runs the tables in a fixed order: general, by model, common, per item,
 * totals, payments. executar walks a table, noEscopo filters its rows by model, layout and
 * purpose, and avaliar appends the message. The rows share one Contexto, whose item, entry and
 * sums must be set before the rows that read them run.
 */
#include "fiscal/model/NFeValidarRegras.h"

#include "fiscal/model/NFe.h"
#include "fiscal/model/TabelasFiscais.h"
#include "platform/toolkit/ChaveAcesso.h"
#include "platform/toolkit/DFeUtil.h"
#include "platform/toolkit/Documentos.h"
#include "platform/toolkit/Gtin.h"
#include "platform/toolkit/InscricaoEstadual.h"

#include <QDate>
#include <QStringList>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <span>

namespace tolv::fiscal {

namespace {

using tolv::core::Currency;

// ---- Texts -------------------------------------------------------------------------------------

// Without leading and trailing blanks and control characters.
QString aparado(const QString& texto)
{
    // The range from inicio up to fim shrinks from both ends. For a text of blanks only, the first
    // loop moves inicio up to fim and the result is empty.
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    // Everything up to U+0020 goes, so tabs and line ends too; a no-break space (U+00A0) stays.
    while (inicio < fim && texto.at(inicio).unicode() <= u' ')
        ++inicio;
    // Stopping at inicio keeps the length passed to mid from turning negative.
    while (fim > inicio && texto.at(fim - 1).unicode() <= u' ')
        --fim;
    return texto.mid(inicio, fim - inicio);
}

// A text of blanks counts as empty here. Rules that call isEmpty() directly take such a text as
// filled, so the two tests are not interchangeable.
bool vazio(const QString& texto) { return aparado(texto).isEmpty(); }

// Texts are compared without letter case.
bool igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Length of a CPF/CNPJ as the rules measure it: its digits, and the letters an alphanumeric CNPJ
// may carry (a valid CNPJ with letters must not be taken for a CPF).
qsizetype tamanhoDocumento(const QString& documento)
{
    // Punctuation must not count: a CPF written with dots and dash has 14 characters, the length
    // of a bare CNPJ, and would be sent to the wrong check.
    return tolv::toolkit::SomenteAlfanumericos(documento).size();
}

// ---- Amounts -----------------------------------------------------------------------------------

const Currency kTolerancia = Currency::fromRaw(10);      // 0.001
// A raw unit is 0.0001. This wider margin serves rule 610, which adds up many sums: a vNF off by
// 0.009 passes, one off by a whole cent fails.
const Currency kToleranciaTotalNF = Currency::fromRaw(90); // 0.009

// Amounts hold four decimals, so their differences are already exact to nine.
bool difere(Currency a, Currency b, Currency tolerancia = kTolerancia) { return (a - b).abs() > tolerancia; }
// Amounts up to 0.001 count as zero, negative ones included: 0.0010 gives false and 0.0011 gives
// true.
bool maiorQueZero(Currency valor) { return valor > kTolerancia; }
// a greater than b beyond the tolerance.
bool excede(Currency a, Currency b) { return a - b > kTolerancia; }

// vICMS against pICMS x vBC / 100, exactly: the difference in units of 10^-10, rounded to nine
// decimals (halves away from zero), compared with 0.01.
bool icmsDifereDoProduto(Currency vICMS, Currency pICMS, Currency vBC)
{
    // Raw values count 0.0001, so pICMS x vBC is in 10^-8 and, with the division by 100 for the
    // percentage, in 10^-10; the factor 1000000 brings vICMS to the same unit. A base of 100.00 at
    // 18 gives 180000 x 1000000, and a vICMS of 18.00 gives the same number. The product of two
    // 64-bit values may not fit in 64 bits, hence __int128.
    __int128 diferenca = static_cast<__int128>(vICMS.raw()) * 1000000
        - static_cast<__int128>(pICMS.raw()) * vBC.raw();
    // The sign goes first, so that adding 5 below rounds halves away from zero for both signs.
    if (diferenca < 0)
        diferenca = -diferenca;
    const __int128 emNoveCasas = (diferenca + 5) / 10;
    // Strictly greater: where 18.00 is exact, a vICMS of 18.01 gives 10000000 and still passes,
    // while 18.02 gives 20000000 and fails.
    return emNoveCasas > 10000000; // 0.01
}

// vProd against qCom x vUnCom, exactly (the unit value at the ten decimals the layout writes),
// beyond the layout's tolerance of 0.01.
bool produtoDifereDaQuantidade(Currency vProd, Currency qCom, double vUnCom)
{
    // Going through text fixes the real at ten decimals and drops the binary noise that a direct
    // multiplication would carry into the comparison.
    const QString texto = QString::number(vUnCom, 'f', 10); // "19.9004975124"
    // QString::number writes a point whatever the locale, so the split does not depend on the
    // user's settings.
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    // The integer part times 10^10 plus the ten decimals: "19.9004975124" becomes 199004975124.
    // The decimals get their sign separately, because the integer part of "-0.5000000000" reads as
    // 0 and loses it.
    const __int128 unitario = static_cast<__int128>(texto.left(ponto).toLongLong()) * 10000000000LL
                              + (texto.startsWith(QLatin1Char('-')) ? -1 : 1) * texto.mid(ponto + 1).toLongLong();
    // both in units of 10^-14
    __int128 diferenca = static_cast<__int128>(vProd.raw()) * 10000000000LL - static_cast<__int128>(qCom.raw()) * unitario;
    if (diferenca < 0)
        diferenca = -diferenca;
    // 10^12 units of 10^-14 make 0.01. A quantity of 2.01 at 19.9004975124 gives 39.999999999924,
    // so a vProd of 40.00 is off by far less and passes.
    return diferenca > static_cast<__int128>(1000000000000LL); // 0.01
}

// ---- Dates -------------------------------------------------------------------------------------

// An empty date-time counts as the zero date, 30/12/1899 00:00.
const QDate kDataZero(1899, 12, 30);
// Being qint64, it makes 30 * kMsPorDia a 64-bit product; the result, 2592000000, does not fit in
// a 32-bit int.
constexpr qint64 kMsPorDia = 86400000;

// Gives a point in time that can be subtracted across time zones. An invalid date-time becomes the
// zero date in UTC, far in the past: an empty dEmi is therefore more than 30 days late for rule
// 228, while an empty dSaiEnt does not count as later than now in rule 504.
qint64 instante(const QDateTime& momento)
{
    if (momento.isValid())
        return momento.toMSecsSinceEpoch();
    return QDateTime(kDataZero, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
}

// True for a date-time that is missing or that holds the zero date itself at midnight, read in its
// own zone. Optional dates go through this before a lateness check, where the zero date would
// count as many years late.
bool dataZero(const QDateTime& momento)
{
    return !momento.isValid() || (momento.date() == kDataZero && momento.time() == QTime(0, 0));
}

// The calendar date (in the date-time's own zone).
QDate dia(const QDateTime& momento) { return momento.isValid() ? momento.date() : kDataZero; }

// a later than b by more than the given milliseconds.
bool posteriorMais(const QDateTime& a, const QDateTime& b, qint64 ms) { return instante(a) - instante(b) > ms; }

// ---- Codes -------------------------------------------------------------------------------------

// IBGE code of a UF abbreviation, 0 for anything else.
int codigoIBGE(const QString& uf)
{
    // A UF missing from the table falls through to 0. The prefix of a positive municipality code
    // is at least 1, so comparing the two reports an unknown UF instead of skipping it.
    for (const tabelas::LinhaUF& linha : tabelas::tabelaUF())
        if (igual(uf, QLatin1String(linha.uf)))
            return linha.codigo;
    return 0;
}

// The first two characters of a municipality code's decimal text read as a number (0 when not numeric).
int doisPrimeiros(int codigo)
{
    bool ok = false;
    // 3550308 gives 35, and a code of 0 gives 0.
    const int valor = QString::number(codigo).left(2).toInt(&ok);
    return ok ? valor : 0;
}

// Rounds instead of truncating: a real such as 3.10 has no exact binary form, and a product just
// under 310 would become 309 and fail rule 701.
int versao(const TNFe& nfe) { return qRound(nfe.infNFe.Versao * 100); } // 4.00 -> 400

// Its first two digits are the 99 that municipioLocalForaDaUF expects for UF "EX".
constexpr int kMunicipioExterior = 9999999;
// The cProdANP value that rules 854, 461 and 855 treat as GLP.
constexpr int kANPGLP = 210203001;

// The value and the list must deduce the same T, so mixing two enums in one call does not compile.
template <class T>
bool umDe(T valor, std::initializer_list<T> opcoes)
{
    return std::find(opcoes.begin(), opcoes.end(), valor) != opcoes.end();
}

// A CFOP's first digit; 0 for anything but a code of four digits.
int digitoDoCFOP(const QString& cfop)
{
    // Four digits are required, not just a leading one: "510" gives 0, and the rules on direction
    // and destination then stay silent for the item.
    const QString digitos = aparado(tolv::toolkit::SomenteNumeros(cfop));
    return digitos.size() == 4 ? digitos.at(0).digitValue() : 0;
}

// The destination a CFOP's first digit names: 1 inside the state (1, 5), 2 another state (2, 6),
// 3 abroad (3, 7); 0 for anything else.
int destinoDoCFOP(const QString& cfop)
{
    // 5102 gives 1, 6102 gives 2 and 7102 gives 3. A first digit of 4, 8 or 9 falls through both
    // tests and gives 0.
    const int digito = digitoDoCFOP(cfop);
    if (digito >= 1 && digito <= 3)
        return digito;
    return digito >= 5 && digito <= 7 ? digito - 4 : 0;
}

// Whether a CFOP is of an entrance (1, 2, 3) or of an exit (5, 6, 7).
bool CFOPDeEntrada(const QString& cfop)
{
    const int digito = digitoDoCFOP(cfop);
    return digito >= 1 && digito <= 3;
}

// Not the negation of CFOPDeEntrada: both are false for a code without four digits or one starting
// with 0, 4, 8 or 9.
bool CFOPDeSaida(const QString& cfop)
{
    const int digito = digitoDoCFOP(cfop);
    return digito >= 5 && digito <= 7;
}

// CFOPs an NFC-e item may carry.
const QStringList kCFOPsNFCe = {"5101", "5102", "5103", "5104", "5115", "5405", "5656", "5667", "5933", "5949"};
// CFOPs under which medicines go without batch tracking (compared exactly).
const QStringList kCFOPsMedicamentoSemRastro = {"5922", "6922", "5118", "6118", "5119", "6119", "5120", "6120"};
// States that refuse NFC-e home delivery (compared with letter case). None does today.
const QStringList kUFsSemEntregaDomicilio = {"XX"};

// ---- The rules as data -------------------------------------------------------------------------

enum class Modelos { Todos, NFe, NFCe, NFeNFCe };
// The two limits meet at 4.00 without overlap or gap: Ate310 takes what is below it, Desde400
// takes 4.00 and above.
enum class Layout { Todos, Ate310, Desde400 };
// Rules that run once per entry of a list. Consecutive rows with the same list form one block:
// for each entry the block's rows run in order before the next entry.
enum class Laco { Nenhum, Duplicata, AutXML, Rastro, Medicamento, Pagamento };

// One bit per purpose, so that a row can list several: an enumerator of value 2 gives 4. No
// purpose gives 0, which leaves 0 free to mean no restriction. Enumerator values must stay below
// the bit width of unsigned for the shift to be valid.
constexpr unsigned fin(TnfFinalidadeNFe f) { return 1u << static_cast<unsigned>(f); }
constexpr unsigned kNormalOuComplementar = fin(TnfFinalidadeNFe::fnNormal) | fin(TnfFinalidadeNFe::fnComplementar);

// Rows build this by position, so the order of the fields matters: to reach laco, a scope has to
// write finalidades first, as kAutXML does with 0. An empty {} sets no limit and runs the rule
// once.
struct Escopo
{
    Modelos modelos = Modelos::Todos;
    Layout layout = Layout::Todos;
    unsigned finalidades = 0; // 0: every purpose
    Laco laco = Laco::Nenhum;
};

// Item sums and document-wide flags gathered over the items for the totals.
struct Somas
{
    // Filled once by somar, after the item rules have run; a rule in an earlier table would read
    // these before anything was added.
    Currency vBC, vICMS, vBCST, vICMSST, vFCP, vFCPST, vFCPSTRet, vICMSMonoReten, vProd, vPISST, vCOFINSST,
        vPIS, vCOFINS, vPISISSQN, vCOFINSISSQN, vFrete, vSeg, vDesc, vOutro, vII, vIPI, vIPIDevol, vICMSDeson,
        vTotTrib;
    // A single item turns a flag on for the whole document, and no later item turns it off.
    bool combustivelOutraUF = false;
    bool faturamentoDireto = false;
    bool itemImportacao = false;
};

// Everything a rule can look at. It holds references to the document and to the validator, so it
// must not outlive the Validar call that builds it, and that call fills it by position, so the
// order of the fields matters.
struct Contexto
{
    const TNFe& nfe;
    const TNFeValidarRegras& cfg;
    QDateTime agora;
    const TDetCollectionItem* item = nullptr; // the item of the item rules
    // -1 outside a list block; executar sets it for each entry and puts -1 back afterwards.
    int entrada = -1;                         // the entry of a list block
    Somas somas;

    const TIde& ide() const { return nfe.Ide; }
    const QString& ufEmit() const { return nfe.Emit.EnderEmit.UF; }
    // prod() and imp() dereference item without a test. The pointer is null while the other tables
    // run, so these two are for rows of kItens only.
    const TProd& prod() const { return item->Prod; }
    const TImposto& imp() const { return item->Imposto; }
    // dup() and pag() index with entrada, so a row may call them only when its laco is Duplicata
    // or Pagamento respectively; elsewhere entrada is -1 or counts the entries of another list.
    const TDupCollectionItem& dup() const { return nfe.Cobr.Dup[entrada]; }
    const TpagCollectionItem& pag() const { return nfe.pag[entrada]; }
};

struct Regra
{
    int codigo;
    Escopo escopo;
    const char* mensagem; // UTF-8; for the item rules a prefix ended by the item number and "]"
    // True means the rule is broken. A plain function pointer takes only lambdas without captures,
    // so what a rule needs has to come through Contexto.
    bool (*falha)(const Contexto&);
};

using TE = TFiscalTipoEmissao;
using FN = TnfFinalidadeNFe;
using PC = TnfPresencaComprador;
using DO = TnfDestinoOperacao;

// Either sign is enough: an NCM of "00" or a filled service code. The answer decides whether rule
// 777 wants a full NCM and into which PIS and COFINS sums somar puts the item.
bool servico(const TDetCollectionItem& item)
{
    return aparado(item.Prod.NCM) == QLatin1String("00") || !vazio(item.Imposto.ISSQN.cListServ);
}

// The text "SEM GTIN" states that there is no code, so it must not reach the checks of digits and
// prefix.
bool comGtin(const QString& gtin) { return !vazio(gtin) && !igual(gtin, QStringLiteral("SEM GTIN")); }
bool semGtin(const QString& gtin) { return vazio(gtin) || igual(aparado(gtin), QStringLiteral("SEM GTIN")); }

// One non-blank field is enough. Rule 754 uses this to refuse carrier data in an NFC-e without
// home delivery.
bool transportadorInformado(const TTransporta& t)
{
    return !vazio(t.CNPJCPF) || !vazio(t.xNome) || !vazio(t.IE) || !vazio(t.xEnder) || !vazio(t.xMun) || !vazio(t.UF);
}

// One non-blank field is enough. Rule 868 asks this for an interstate NF-e, rule 756 for an NFC-e.
bool veiculoInformado(const TveicTransp& v) { return !vazio(v.placa) || !vazio(v.UF) || !vazio(v.RNTC); }

// The gross sum, with the change not taken off; rule 869, which needs the net amount, subtracts
// vTroco itself. An empty list gives zero.
Currency somaPagamentos(const TNFe& nfe)
{
    Currency soma;
    for (const TpagCollectionItem& p : nfe.pag)
        soma += p.vPag;
    return soma;
}

// Table A: every document.
const Regra kGerais[] = {
    {226, {}, "226-Rejeição: Código da UF do Emitente diverge da UF autorizadora",
     [](const Contexto& c) {
         // Compared as text: 3550308 gives "35", which matches a CodigoUF of 35. The state here is
         // the one set in the validator, while rule 273 compares the same municipality with the
         // emitter's own UF.
         return QString::number(c.nfe.Emit.EnderEmit.cMun).left(2) != QString::number(c.cfg.CodigoUF);
     }},
    {228, {}, "228-Rejeição: Data de Emissão muito atrasada",
     [](const Contexto& c) { return posteriorMais(c.agora, c.ide().dEmi, 30 * kMsPorDia); }},
    {701, {}, "701-Rejeição: Versão inválida", [](const Contexto& c) { return versao(c.nfe) < 310; }},
    {703, {}, "703-Rejeição: Data-Hora de Emissão posterior ao horário de recebimento",
     [](const Contexto& c) { return posteriorMais(c.ide().dEmi, c.agora, 300 * 1000); }},
    {897, {}, "897-Rejeição: Código numérico em formato inválido ",
     [](const Contexto& c) { return !tolv::toolkit::CodigoNumericoValido(c.ide().cNF, c.ide().nNF, 8); }},
};

const Escopo k55{Modelos::NFe};
// This scope and the next split model 55 at layout 4.00: rule 768 refuses the payment group below
// it and rule 769 demands it from there on.
const Escopo k55Ate310{Modelos::NFe, Layout::Ate310};
const Escopo k55Desde400{Modelos::NFe, Layout::Desde400};
// A return or an adjustment document is outside this mask and so skips the billing rules.
const Escopo kFatura{Modelos::NFe, Layout::Desde400, kNormalOuComplementar};
// The limits of kFatura, but run per installment. Rows 857, 894 and 867 must stay next to each
// other: a row with another laco between them would split the block, and the messages would no
// longer come grouped by installment.
const Escopo kDuplicata{Modelos::NFe, Layout::Desde400, kNormalOuComplementar, Laco::Duplicata};

// Guards NFref[0]: rules 269 and 678 read the first reference only after this holds. A
// complementary document with none or with several is left to 254 and 255.
bool complementarComUmaReferencia(const Contexto& c)
{
    return c.ide().finNFe == FN::fnComplementar && c.ide().NFref.Count() == 1;
}

// Table B: NF-e (model 55).
const Regra kNFe[] = {
    {321, k55, "321-Rejeição: NF-e devolução não possui NF referenciada",
     [](const Contexto& c) {
         // A reference given on one item serves as well as one in the header, so a return passes
         // with either.
         const bool itemReferencia = std::any_of(c.nfe.Det.begin(), c.nfe.Det.end(), [](const TDetCollectionItem& i) {
             return !i.DFeReferenciado.chaveAcesso.isEmpty();
         });
         return !itemReferencia && c.ide().finNFe == FN::fnDevolucao && c.ide().NFref.isEmpty();
     }},
    {504, k55, "504-Rejeição: Data de Entrada/Saída posterior ao permitido",
     [](const Contexto& c) { return posteriorMais(c.ide().dSaiEnt, c.agora, 30 * kMsPorDia); }},
    {505, k55, "505-Rejeição: Data de Entrada/Saída anterior ao permitido",
     [](const Contexto& c) {
         // The field may stay empty. Without the dataZero test an empty date would count as 1899
         // and be refused as too old.
         return !dataZero(c.ide().dSaiEnt) && posteriorMais(c.agora, c.ide().dSaiEnt, 30 * kMsPorDia);
     }},
    {506, k55, "506-Rejeição: Data de Saída menor que a Data de Emissão",
     [](const Contexto& c) {
         // Instants are compared, so the two dates may be in different time zones; equal moments
         // pass.
         return !dataZero(c.ide().dSaiEnt) && instante(c.ide().dSaiEnt) < instante(c.ide().dEmi);
     }},
    {710, k55, "710-Rejeição: NF-e com formato de DANFE inválido",
     [](const Contexto& c) {
         // The mirror of rule 709: the two print formats refused here are the only ones accepted
         // for model 65.
         return umDe(c.ide().tpImp, {TFiscalTipoImpressao::tiNFCe, TFiscalTipoImpressao::tiMsgEletronica});
     }},
    {711, k55, "711-Rejeição: NF-e com contingência off-line",
     [](const Contexto& c) { return c.ide().tpEmis == TE::teOffLine; }},
    {254, k55, "254-Rejeição: NF-e complementar não possui NF referenciada",
     [](const Contexto& c) { return c.ide().finNFe == FN::fnComplementar && c.ide().NFref.isEmpty(); }},
    {255, k55, "255-Rejeição: NF-e complementar possui mais de uma NF referenciada",
     [](const Contexto& c) { return c.ide().finNFe == FN::fnComplementar && c.ide().NFref.Count() > 1; }},
    {269, k55, "269-Rejeição: CNPJ Emitente da NF Complementar difere do CNPJ da NF Referenciada",
     [](const Contexto& c) {
         if (!complementarComUmaReferencia(c))
             return false;
         const TNFrefCollectionItem& ref = c.ide().NFref[0];
         const QString& emitente = c.nfe.Emit.CNPJCPF;
         // Only a filled document number is compared, so a reference group left empty does not
         // count as a difference.
         return (!ref.RefNF.CNPJ.isEmpty() && !igual(ref.RefNF.CNPJ, emitente))
             || (!ref.RefNFP.CNPJCPF.isEmpty() && !igual(ref.RefNFP.CNPJCPF, emitente));
     }},
    {678, k55, "678-Rejeição: NF referenciada com UF diferente da NF-e complementar",
     [](const Contexto& c) {
         if (!complementarComUmaReferencia(c))
             return false;
         const TNFrefCollectionItem& ref = c.ide().NFref[0];
         const int uf = codigoIBGE(c.ufEmit());
         // An nNF above zero marks the reference group as used; without that test the cUF of an
         // unused group would be compared too.
         return (ref.RefNF.nNF > 0 && ref.RefNF.cUF != uf) || (ref.RefNFP.nNF > 0 && ref.RefNFP.cUF != uf);
     }},
    {794, k55, "794-Rejeição: NF-e com indicativo de NFC-e com entrega a domicílio",
     [](const Contexto& c) { return c.ide().indPres == PC::pcEntregaDomicilio; }},
    {237, k55, "237-Rejeição: CPF do destinatário inválido",
     [](const Contexto& c) {
         // Lengths 1 to 11 are judged as a CPF. An empty document passes here and is left to rule
         // 721 for interstate operations; one of 14 characters or more is judged by rule 208.
         const qsizetype n = tamanhoDocumento(c.nfe.Dest.CNPJCPF);
         return n >= 1 && n <= 11 && !tolv::toolkit::CPFValido(c.nfe.Dest.CNPJCPF);
     }},
    {721, k55, "721-Rejeição: Operação interestadual deve informar CNPJ ou CPF",
     [](const Contexto& c) { return c.ide().idDest == DO::doInterestadual && vazio(c.nfe.Dest.CNPJCPF); }},
    {723, k55, "723-Rejeição: Operação interna com idEstrangeiro informado deve ser para consumidor final",
     [](const Contexto& c) {
         // Inside the state, a foreign identification is accepted for a final consumer; a blank
         // idEstrangeiro keeps the rule out.
         return c.ide().idDest == DO::doInterna && !vazio(c.nfe.Dest.idEstrangeiro)
             && c.ide().indFinal != TnfConsumidorFinal::cfConsumidorFinal;
     }},
    {724, k55, "724-Rejeição: NF-e sem o nome do destinatário",
     [](const Contexto& c) { return vazio(c.nfe.Dest.xNome); }},
    {726, k55, "726-Rejeição: NF-e sem a informação de endereço do destinatário",
     [](const Contexto& c) { return vazio(c.nfe.Dest.EnderDest.xLgr); }},
    // A recipient abroad (UF "EX") must carry the municipality code 9999999.
    {509, k55, "509-Rejeição: Informado código de município diferente de \"9999999\" para operação com o exterior",
     [](const Contexto& c) {
         return igual(c.nfe.Dest.EnderDest.UF, QStringLiteral("EX")) && c.nfe.Dest.EnderDest.cMun != kMunicipioExterior;
     }},
    {727, k55, "727-Rejeição: Operação com Exterior e UF diferente de EX",
     [](const Contexto& c) {
         // Works together with rule 771 to tie UF "EX" to idDest: an operation abroad requires it
         // and an interstate one refuses it.
         return c.ide().idDest == DO::doExterior && !igual(c.nfe.Dest.EnderDest.UF, QStringLiteral("EX"));
     }},
    {771, k55, "771-Rejeição: Operação Interestadual e UF de destino com EX",
     [](const Contexto& c) {
         return c.ide().idDest == DO::doInterestadual && igual(c.nfe.Dest.EnderDest.UF, QStringLiteral("EX"));
     }},
    {773, k55, "773-Rejeição: Operação Interna e UF de destino difere da UF do emitente - não presencial",
     [](const Contexto& c) {
         // A buyer who is present may have an address in another state, so pcPresencial lifts the
         // comparison of the two UFs.
         return c.ide().idDest == DO::doInterna && !igual(c.nfe.Dest.EnderDest.UF, c.ufEmit())
             && c.ide().indPres != PC::pcPresencial;
     }},
    {790, k55, "790-Rejeição: Operação com Exterior para destinatário Contribuinte de ICMS",
     [](const Contexto& c) {
         return c.ide().idDest == DO::doExterior && c.nfe.Dest.indIEDest != TindIEDest::inNaoContribuinte;
     }},
    {768, k55Ate310, "768-Rejeição: NF-e não deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return !c.nfe.pag.isEmpty(); }},
    {769, k55Desde400, "769-Rejeição: NF-e deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return c.nfe.pag.isEmpty(); }},
    {864, k55Desde400,
     "864-Rejeição: NF-e com indicativo de Operação presencial, fora do estabelecimento e não informada NF referenciada",
     [](const Contexto& c) {
         return c.ide().indPres == PC::pcPresencialForaEstabelecimento && c.ide().NFref.isEmpty();
     }},
    {868, k55Desde400, "868-Rejeição: Grupos Veiculo Transporte e Reboque não devem ser informados",
     [](const Contexto& c) {
         // Interstate operations only; one vehicle field or one trailer entry is enough to fail.
         return c.ide().idDest == DO::doInterestadual
             && (veiculoInformado(c.nfe.Transp.veicTransp) || !c.nfe.Transp.Reboque.isEmpty());
     }},
    {895, kFatura, "895-Rejeição: Valor do Desconto da Fatura maior que Valor Original da Fatura",
     [](const Contexto& c) { return excede(c.nfe.Cobr.Fat.vDesc, c.nfe.Cobr.Fat.vOrig); }},
    {902, kFatura, "902-Rejeição: Valor Liquido da Fatura difere do Valor Original menos o Valor do Desconto",
     [](const Contexto& c) {
         const TFat& f = c.nfe.Cobr.Fat;
         // A difference in either direction counts. 1000.00 less 50.00 needs 950.00, and an
         // invoice left out has three zeros and passes.
         return difere(f.vLiq, f.vOrig - f.vDesc);
     }},
    {857, kDuplicata, "857-Rejeição: Número da parcela inválido ou não informado",
     [](const Contexto& c) { return c.dup().nDup.isEmpty(); }},
    {894, kDuplicata, "894-Rejeição: Data de vencimento da parcela não informada ou menor que Data de Emissão",
     [](const Contexto& c) { return dia(c.dup().dVenc) < dia(c.ide().dEmi); }},
    {867, kDuplicata,
     "867-Rejeição: Data de vencimento da parcela não informada ou menor que a Data de vencimento da parcela anterior",
     [](const Contexto& c) {
         // The first installment is held against the issue date, the later ones against the
         // installment before. Days are compared without the time, and equal days pass. A missing
         // due date counts as 1899 and fails after a real one, and the next installment then
         // passes this rule with any later date.
         const QDate anterior = c.entrada == 0 ? dia(c.ide().dEmi) : dia(c.nfe.Cobr.Dup[c.entrada - 1].dVenc);
         return dia(c.dup().dVenc) < anterior;
     }},
    {851, kFatura, "851-Rejeição: Soma do valor das parcelas difere do Valor Líquido da Fatura",
     [](const Contexto& c) {
         // Without installments there is nothing to compare; their zero sum would otherwise fail
         // any invoice with a value.
         if (c.nfe.Cobr.Dup.isEmpty())
             return false;
         Currency soma;
         for (const TDupCollectionItem& d : c.nfe.Cobr.Dup)
             soma += d.vDup;
         const TFat& f = c.nfe.Cobr.Fat;
         // With a vLiq of 100.00, installments of 50.00 and 49.99 fall short by 0.01 and fail. The
         // zero test leaves an unfilled vLiq to the last comparison, which works from vOrig less
         // vDesc.
         if (maiorQueZero(f.vLiq) && excede(f.vLiq, soma))
             return true;
         return excede(f.vOrig - f.vDesc, soma);
     }},
};

const Escopo k65{Modelos::NFCe};

// Home delivery both loosens and tightens the NFC-e rules: freight and carrier data become allowed
// (753, 754), while an address and an identified carrier become required (787, 786).
bool entregaDomicilio(const Contexto& c) { return c.ide().indPres == PC::pcEntregaDomicilio; }

// Table C: NFC-e (model 65).
const Regra kNFCe[] = {
    {789, k65, "789-Rejeição: NFC-e para destinatário contribuinte de ICMS",
     [](const Contexto& c) { return c.nfe.Dest.indIEDest != TindIEDest::inNaoContribuinte; }},
    {704, k65, "704-Rejeição: NFC-e com Data-Hora de emissão atrasada",
     [](const Contexto& c) {
         // The limit is ten minutes and holds for the four emission types listed; a document of
         // type teOffLine, for example, may be older.
         return posteriorMais(c.agora, c.ide().dEmi, 600 * 1000)
             && umDe(c.ide().tpEmis, {TE::teNormal, TE::teSCAN, TE::teSVCAN, TE::teSVCRS});
     }},
    {705, k65, "705-Rejeição: NFC-e com data de entrada/saída",
     [](const Contexto& c) { return !dataZero(c.ide().dSaiEnt); }},
    {706, k65, "706-Rejeição: NFC-e para operação de entrada",
     [](const Contexto& c) { return c.ide().tpNF == TTipoNFe::tnEntrada; }},
    {707, k65, "707-NFC-e para operação interestadual ou com o exterior",
     [](const Contexto& c) { return c.ide().idDest != DO::doInterna; }},
    {709, k65, "709-Rejeição: NFC-e com formato de DANFE inválido",
     [](const Contexto& c) {
         return !umDe(c.ide().tpImp, {TFiscalTipoImpressao::tiNFCe, TFiscalTipoImpressao::tiMsgEletronica});
     }},
    {782, k65, "782-Rejeição: NFC-e não é autorizada pelo SCAN",
     [](const Contexto& c) { return c.ide().tpEmis == TE::teSCAN; }},
    {783, k65, "783-Rejeição: NFC-e não é autorizada pela SVC",
     [](const Contexto& c) { return umDe(c.ide().tpEmis, {TE::teSVCAN, TE::teSVCRS}); }},
    {715, k65, "715-Rejeição: Rejeição: NFC-e com finalidade inválida",
     [](const Contexto& c) { return c.ide().finNFe != FN::fnNormal; }},
    {716, k65, "716-Rejeição: NFC-e em operação não destinada a consumidor final",
     [](const Contexto& c) { return c.ide().indFinal == TnfConsumidorFinal::cfNao; }},
    {717, k65, "717-Rejeição: NFC-e em operação não presencial",
     [](const Contexto& c) { return !umDe(c.ide().indPres, {PC::pcPresencial, PC::pcEntregaDomicilio}); }},
    {785, k65, "785-Rejeição: NFC-e com entrega a domicílio não permitida pela UF",
     [](const Contexto& c) {
         return entregaDomicilio(c) && kUFsSemEntregaDomicilio.contains(c.ufEmit(), Qt::CaseSensitive);
     }},
    {708, k65, "708-Rejeição: NFC-e não pode referenciar documento fiscal",
     [](const Contexto& c) { return !c.ide().NFref.isEmpty(); }},
    {718, k65, "718-Rejeição: NFC-e não deve informar IE de Substituto Tributário",
     [](const Contexto& c) { return !vazio(c.nfe.Emit.IEST); }},
    {787, k65, "787-Rejeição: NFC-e de entrega a domicílio sem a identificação do destinatário",
     [](const Contexto& c) {
         // Either address will do, the delivery place or the recipient's own.
         return entregaDomicilio(c) && vazio(c.nfe.Entrega.xLgr) && vazio(c.nfe.Dest.EnderDest.xLgr);
     }},
    {729, k65, "729-Rejeição: NFC-e com informação da IE do destinatário",
     [](const Contexto& c) { return !vazio(c.nfe.Dest.IE); }},
    {730, k65, "730-Rejeição: NFC-e com Inscrição Suframa",
     [](const Contexto& c) { return !vazio(c.nfe.Dest.ISUF); }},
    {753, k65, "753-Rejeição: NFC-e com Frete",
     [](const Contexto& c) {
         return c.nfe.Transp.modFrete != TnfModalidadeFrete::mfSemFrete && !entregaDomicilio(c);
     }},
    {754, k65, "754-Rejeição: NFC-e com dados do Transportador",
     [](const Contexto& c) { return !entregaDomicilio(c) && transportadorInformado(c.nfe.Transp.Transporta); }},
    {786, k65, "786-Rejeição: NFC-e de entrega a domicílio sem dados do Transportador",
     [](const Contexto& c) {
         const TTransporta& t = c.nfe.Transp.Transporta;
         // Document and name are both required; one of them missing is enough to fail.
         return entregaDomicilio(c) && (vazio(t.CNPJCPF) || vazio(t.xNome));
     }},
    {755, k65, "755-Rejeição: NFC-e com dados de Retenção do ICMS no Transporte",
     [](const Contexto& c) {
         const TretTransp& r = c.nfe.Transp.retTransp;
         // An amount counts only above 0.001, so zeros in the group do not make it count as
         // filled.
         return maiorQueZero(r.vServ) || maiorQueZero(r.vBCRet) || maiorQueZero(r.pICMSRet)
             || maiorQueZero(r.vICMSRet) || !vazio(r.CFOP) || r.cMunFG > 0;
     }},
    {756, k65, "756-Rejeição: NFC-e com dados do veículo de Transporte",
     [](const Contexto& c) { return veiculoInformado(c.nfe.Transp.veicTransp); }},
    {757, k65, "757-Rejeição: NFC-e com dados de Reboque do veículo de Transporte",
     [](const Contexto& c) { return !c.nfe.Transp.Reboque.isEmpty(); }},
    {758, k65, "758-Rejeição: NFC-e com dados do Vagão de Transporte",
     [](const Contexto& c) { return !vazio(c.nfe.Transp.vagao); }},
    {759, k65, "759-Rejeição: NFC-e com dados da Balsa de Transporte",
     [](const Contexto& c) { return !vazio(c.nfe.Transp.balsa); }},
    {760, k65, "760-Rejeição: NFC-e com dados de cobrança (Fatura, Duplicata)",
     [](const Contexto& c) {
         const TFat& f = c.nfe.Cobr.Fat;
         // One sign of billing is enough: a number, one of the amounts or a single installment.
         return !vazio(f.nFat) || maiorQueZero(f.vOrig) || maiorQueZero(f.vDesc) || maiorQueZero(f.vLiq)
             || !c.nfe.Cobr.Dup.isEmpty();
     }},
    {769, k65, "769-Rejeição: NFC-e deve possuir o grupo de Formas de Pagamento",
     [](const Contexto& c) { return c.nfe.pag.isEmpty(); }},
    {762, k65, "762-Rejeição: NFC-e com dados de compras (Empenho, Pedido, Contrato)",
     [](const Contexto& c) {
         const TCompra& k = c.nfe.compra;
         // The fields are trimmed before they are joined, so three texts of blanks still join to
         // an empty one.
         return !(aparado(k.xNEmp) + aparado(k.xPed) + aparado(k.xCont)).isEmpty();
     }},
    {763, k65, "763-Rejeição: NFC-e com dados de aquisição de Cana",
     [](const Contexto& c) {
         const Tcana& k = c.nfe.cana;
         // One non-blank text or one list entry is enough for the group to count as present.
         return !vazio(k.safra) || !vazio(k.ref) || !k.fordia.isEmpty() || !k.deduc.isEmpty();
     }},
};

// Rules 276/277 and 278/279 read the pickup and the delivery place alike.
template <class Local>
bool municipioLocalInvalido(const Local& local)
{
    // A place without a municipality name counts as not given and passes. UF "EX" is left out
    // because rules 513 and 515 look after its code.
    return !igual(local.UF, QStringLiteral("EX")) && !local.xMun.isEmpty()
        && !tolv::toolkit::ValidarCodigoMunicipio(local.cMun);
}

template <class Local>
bool municipioLocalForaDaUF(const Local& local)
{
    // Without a UF or a positive code there is nothing to compare, so a place that was not given
    // passes.
    if (local.UF.isEmpty() || local.cMun <= 0)
        return false;
    // The code for abroad, 9999999, starts with 99, so "EX" is handled like a state numbered 99.
    // For "SP" the expected value is 35: 3550308 passes and 3304557, with 33, fails.
    const int esperado = igual(local.UF, QStringLiteral("EX")) ? 99 : codigoIBGE(local.UF);
    return doisPrimeiros(local.cMun) != esperado;
}

const Escopo kAutXML{Modelos::Todos, Layout::Todos, 0, Laco::AutXML};

// Table D: every document.
const Regra kComuns[] = {
    {253, {}, "253-Rejeição: Digito Verificador da chave de acesso composta inválida",
     [](const Contexto& c) { return !tolv::toolkit::ValidarChaveAcesso(c.nfe.infNFe.ID); }},
    {270, {}, "270-Rejeição: Código Município do Fato Gerador: dígito inválido",
     [](const Contexto& c) { return !tolv::toolkit::ValidarCodigoMunicipio(c.ide().cMunFG); }},
    {271, {}, "271-Rejeição: Código Município do Fato Gerador: difere da UF do emitente",
     [](const Contexto& c) { return doisPrimeiros(c.ide().cMunFG) != codigoIBGE(c.ufEmit()); }},
    {570, {}, "570-Rejeição: Tipo de Emissão 3, 6 ou 7 só é válido nas contingências SCAN/SVC",
     [](const Contexto& c) {
         // cfg.tpEmis is the validator's own setting and ide().tpEmis the document's. The three
         // contingency types clash with a setting of 1.
         return umDe(c.ide().tpEmis, {TE::teSCAN, TE::teSVCAN, TE::teSVCRS}) && c.cfg.tpEmis == 1;
     }},
    {713, {}, "713-Rejeição: Tipo de Emissão diferente de 6 ou 7 para contingência da SVC acessada",
     [](const Contexto& c) {
         // The reverse of rule 570: with the setting at 6 or 7, the document itself must carry one
         // of the two SVC types.
         return (c.cfg.tpEmis == 6 || c.cfg.tpEmis == 7) && !umDe(c.ide().tpEmis, {TE::teSVCAN, TE::teSVCRS});
     }},
    {252, {},
     "252-Rejeição: Ambiente informado diverge do Ambiente de recebimento (Tipo do ambiente da NF-e difere do "
     "ambiente do Web Service)",
     [](const Contexto& c) { return c.ide().tpAmb != c.cfg.Ambiente; }},
    {370, {}, "370-Rejeição: Nota Fiscal Avulsa com tipo de emissão inválido",
     [](const Contexto& c) {
         return umDe(c.ide().procEmi,
                     {TFiscalProcessoEmissao::peAvulsaFisco, TFiscalProcessoEmissao::peAvulsaContribuinte})
             && c.ide().tpEmis != TE::teNormal;
     }},
    {556, {}, "556-Justificativa de entrada em contingência não deve ser informada para tipo de emissão normal",
     [](const Contexto& c) {
         // Either trace of a contingency is enough, a reason or a start time. Rule 557 asks the
         // opposite question, whether a reason is missing, for three emission types.
         return c.ide().tpEmis == TE::teNormal && (!c.ide().xJust.isEmpty() || !dataZero(c.ide().dhCont));
     }},
    {557, {}, "557-A Justificativa de entrada em contingência deve ser informada",
     [](const Contexto& c) {
         return umDe(c.ide().tpEmis, {TE::teContingencia, TE::teFSDA, TE::teOffLine}) && c.ide().xJust.isEmpty();
     }},
    {558, {}, "558-Rejeição: Data de entrada em contingência posterior a data de recebimento",
     [](const Contexto& c) { return dia(c.ide().dhCont) > dia(c.agora); }},
    {569, {}, "569-Rejeição: Data de entrada em contingência muito atrasada",
     [](const Contexto& c) {
         // An empty dhCont would count as 1899, so dataZero takes it out first. Rule 558 does
         // without this test, because the zero date does not come after the current day.
         return !dataZero(c.ide().dhCont) && posteriorMais(c.agora, c.ide().dhCont, 30 * kMsPorDia);
     }},
    {207, {}, "207-Rejeição: CNPJ do emitente inválido",
     [](const Contexto& c) { return !tolv::toolkit::CNPJouCPFValido(c.nfe.Emit.CNPJCPF); }},
    {272, {}, "272-Rejeição: Código Município do Emitente: dígito inválido",
     [](const Contexto& c) { return !tolv::toolkit::ValidarCodigoMunicipio(c.nfe.Emit.EnderEmit.cMun); }},
    {273, {}, "273-Rejeição: Código Município do Emitente: difere da UF do emitente",
     [](const Contexto& c) { return doisPrimeiros(c.nfe.Emit.EnderEmit.cMun) != codigoIBGE(c.ufEmit()); }},
    {229, {}, "229-Rejeição: IE do emitente não informada",
     [](const Contexto& c) { return c.nfe.Emit.IE.isEmpty(); }},
    {209, {}, "209-Rejeição: IE do emitente inválida ",
     [](const Contexto& c) { return !tolv::toolkit::ValidarIE(c.nfe.Emit.IE, c.ufEmit()); }},
    {208, {}, "208-Rejeição: CNPJ do destinatário inválido",
     [](const Contexto& c) {
         // Starts at 14 characters, so an empty document or a CPF does not reach the CNPJ check.
         // The letters of an alphanumeric CNPJ count in the length.
         return tamanhoDocumento(c.nfe.Dest.CNPJCPF) > 13 && !tolv::toolkit::CNPJValido(c.nfe.Dest.CNPJCPF);
     }},
    {513, {}, "513-Rejeição: Código Município do Local de Retirada deve ser 9999999 para UF retirada = \"EX\"",
     [](const Contexto& c) {
         return igual(c.nfe.Retirada.UF, QStringLiteral("EX")) && c.nfe.Retirada.cMun != kMunicipioExterior;
     }},
    {276, {}, "276-Rejeição: Código Município do Local de Retirada: dígito inválido",
     [](const Contexto& c) { return municipioLocalInvalido(c.nfe.Retirada); }},
    {277, {}, "277-Rejeição: Código Município do Local de Retirada: difere da UF do Local de Retirada",
     [](const Contexto& c) { return municipioLocalForaDaUF(c.nfe.Retirada); }},
    {515, {}, "515-Rejeição: Código Município do Local de Entrega deve ser 9999999 para UF entrega = \"EX\"",
     [](const Contexto& c) {
         return c.nfe.Entrega.UF == QLatin1String("EX") && c.nfe.Entrega.cMun != kMunicipioExterior;
     }},
    {278, {}, "278-Rejeição: Código Município do Local de Entrega: dígito inválido",
     [](const Contexto& c) { return municipioLocalInvalido(c.nfe.Entrega); }},
    {279, {}, "279-Rejeição: Código Município do Local de Entrega: difere da UF do Local de Entrega",
     [](const Contexto& c) { return municipioLocalForaDaUF(c.nfe.Entrega); }},
    {542, {}, "542-Rejeição: CNPJ do Transportador inválido",
     [](const Contexto& c) {
         const QString& doc = c.nfe.Transp.Transporta.CNPJCPF;
         return !vazio(doc) && tamanhoDocumento(doc) > 13 && !tolv::toolkit::CNPJValido(doc);
     }},
    {543, {}, "543-Rejeição: CPF do Transportador inválido",
     [](const Contexto& c) {
         const QString& doc = c.nfe.Transp.Transporta.CNPJCPF;
         // The length decides the check: under 12 characters the document is judged as a CPF here,
         // above 13 as a CNPJ in rule 542. An empty one is skipped by both, as the carrier may be
         // left out.
         return !vazio(doc) && tamanhoDocumento(doc) < 12 && !tolv::toolkit::CPFValido(doc);
     }},
    {559, {}, "559-Rejeição: UF do Transportador não informada",
     [](const Contexto& c) {
         const TTransporta& t = c.nfe.Transp.Transporta;
         // Rule 544 passes this UF along when it validates the registration, so a registration
         // without a UF is reported here in its own right.
         return !vazio(t.IE) && vazio(t.UF);
     }},
    {544, {}, "544-Rejeição: IE do Transportador inválida",
     [](const Contexto& c) {
         const TTransporta& t = c.nfe.Transp.Transporta;
         return !vazio(t.IE) && !tolv::toolkit::ValidarIE(t.IE, t.UF);
     }},
    {325, kAutXML, "325-Rejeição: CPF autorizado para download inválido",
     [](const Contexto& c) {
         const QString& doc = c.nfe.autXML[c.entrada].CNPJCPF;
         // 11 characters is the dividing line with rule 323, so an entry meets exactly one of the
         // two checks. An empty document falls on this side and is judged as a CPF.
         return tamanhoDocumento(doc) <= 11 && !tolv::toolkit::CPFValido(doc);
     }},
    {323, kAutXML, "323-Rejeição: CNPJ autorizado para download inválido",
     [](const Contexto& c) {
         const QString& doc = c.nfe.autXML[c.entrada].CNPJCPF;
         return tamanhoDocumento(doc) > 11 && !tolv::toolkit::CNPJValido(doc);
     }},
};

const Escopo kItem65{Modelos::NFCe};
const Escopo kItem400{Modelos::Todos, Layout::Desde400};
// This scope and kMedicamento run over lists of the current item, so their rows belong in kItens;
// without an item, entradas gives 0 and they do not run.
const Escopo kRastro{Modelos::Todos, Layout::Desde400, 0, Laco::Rastro};
const Escopo kMedicamento{Modelos::Todos, Layout::Desde400, 0, Laco::Medicamento};

// Table E: per item; each message is completed by the item number and "]".
const Regra kItens[] = {
    {777, {}, "777-Rejeição: Obrigatória a informação do NCM completo [nItem: ",
     [](const Contexto& c) { return !servico(*c.item) && aparado(c.prod().NCM).size() < 8; }},
    {383, kItem65, "383-Rejeição: NFC-e Item com CSOSN indevido [nItem: ",
     [](const Contexto& c) { return CSOSNIndevidoNFCe(c.imp().ICMS.CSOSN); }},
    {766, kItem65, "766-Rejeição: NFC-e Item com CST indevido [nItem: ",
     [](const Contexto& c) { return CSTIndevidoNFCe(c.imp().ICMS.CST); }},
    // Whole CFOP codes: "510" is not "5102".
    {725, kItem65, "725-Rejeição: NFC-e com CFOP inválido [nItem: ",
     [](const Contexto& c) {
         return !kCFOPsNFCe.contains(aparado(tolv::toolkit::SomenteNumeros(c.prod().CFOP)), Qt::CaseSensitive);
     }},
    // The CFOP's group is the document's destination: 1xxx and 5xxx inside the state, 2xxx and
    // 6xxx another state, 3xxx and 7xxx abroad.
    // The CFOP's direction is the document's: an entrance (a customer's return) carries 1xxx,
    // 2xxx or 3xxx, an exit 5xxx, 6xxx or 7xxx.
    {518, {}, "518-Rejeição: CFOP de entrada para NF-e de saída [nItem: ",
     [](const Contexto& c) { return c.ide().tpNF == TTipoNFe::tnSaida && CFOPDeEntrada(c.prod().CFOP); }},
    {519, {}, "519-Rejeição: CFOP de saída para NF-e de entrada [nItem: ",
     [](const Contexto& c) { return c.ide().tpNF == TTipoNFe::tnEntrada && CFOPDeSaida(c.prod().CFOP); }},
    {731, {}, "731-Rejeição: CFOP de operação com Exterior e idDest <> 3 [nItem: ",
     [](const Contexto& c) { return destinoDoCFOP(c.prod().CFOP) == 3 && c.ide().idDest != DO::doExterior; }},
    {732, {}, "732-Rejeição: CFOP de operação interestadual e idDest <> 2 [nItem: ",
     [](const Contexto& c) { return destinoDoCFOP(c.prod().CFOP) == 2 && c.ide().idDest != DO::doInterestadual; }},
    {733, {}, "733-Rejeição: CFOP de operação interna e idDest <> 1 [nItem: ",
     [](const Contexto& c) { return destinoDoCFOP(c.prod().CFOP) == 1 && c.ide().idDest != DO::doInterna; }},
    {774, kItem65, "774-Rejeição: NFC-e com indicador de item não participante do total [nItem: ",
     [](const Contexto& c) { return c.prod().IndTot == TnfIndicadorTotal::itNaoSomaTotalNFe; }},
    {736, kItem65, "736-Rejeição: NFC-e com grupo de Veículos novos [nItem: ",
     [](const Contexto& c) { return !c.prod().veicProd.chassi.isEmpty(); }},
    {738, kItem65, "738-Rejeição: NFC-e com grupo de Armamentos [nItem: ",
     [](const Contexto& c) { return !c.prod().arma.isEmpty(); }},
    {348, kItem65, "348-Rejeição: NFC-e com grupo RECOPI [nItem: ",
     [](const Contexto& c) { return !c.prod().nRECOPI.isEmpty(); }},
    {740, kItem65, "740-Rejeição: NFC-e com CST 51-Diferimento [nItem: ",
     [](const Contexto& c) { return c.imp().ICMS.CST == TCSTIcms::cst51; }},
    {741, kItem65, "741-Rejeição: NFC-e com Partilha de ICMS entre UF [nItem: ",
     [](const Contexto& c) { return umDe(c.imp().ICMS.CST, {TCSTIcms::cstPart10, TCSTIcms::cstPart90}); }},
    {742, kItem65, "742-Rejeição: NFC-e com grupo do IPI [nItem: ",
     [](const Contexto& c) {
         const TIPI& ipi = c.imp().IPI;
         // Comparing with 0 through difere catches negative values too, which maiorQueZero would
         // let pass.
         return !ipi.cEnq.isEmpty() || difere(ipi.vBC, 0) || difere(ipi.qUnid, 0) || difere(ipi.vUnid, 0)
             || difere(ipi.pIPI, 0) || difere(ipi.vIPI, 0);
     }},
    {743, kItem65, "743-Rejeição: NFC-e com grupo do II [nItem: ",
     [](const Contexto& c) {
         const TII& ii = c.imp().II;
         // A CFOP starting with 3 is enough by itself, even with the four amounts at zero.
         return maiorQueZero(ii.vBc) || maiorQueZero(ii.vDespAdu) || maiorQueZero(ii.vII) || maiorQueZero(ii.vIOF)
             || c.prod().CFOP.startsWith(u'3');
     }},
    {746, kItem65, "746-Rejeição: NFC-e com grupo do PIS-ST [nItem: ",
     [](const Contexto& c) {
         const TPISST& st = c.imp().PISST;
         return maiorQueZero(st.vBc) || maiorQueZero(st.pPis) || maiorQueZero(st.qBCProd)
             || maiorQueZero(st.vAliqProd) || maiorQueZero(st.vPIS);
     }},
    {749, kItem65, "749-Rejeição: NFC-e com grupo da COFINS-ST [nItem: ",
     [](const Contexto& c) {
         const TCOFINSST& st = c.imp().COFINSST;
         return maiorQueZero(st.vBC) || maiorQueZero(st.pCOFINS) || maiorQueZero(st.qBCProd)
             || maiorQueZero(st.vAliqProd) || maiorQueZero(st.vCOFINS);
     }},
    {528, {Modelos::Todos, Layout::Todos, fin(FN::fnNormal)},
     "528-Rejeição: Valor do ICMS difere do produto BC e Alíquota [nItem: ",
     [](const Contexto& c) {
         const TICMS& icms = c.imp().ICMS;
         // Items with another CST are not compared. A base of 200.00 at a rate of 12 needs a vICMS
         // within 0.01 of 24.00.
         return umDe(icms.CST, {TCSTIcms::cst00, TCSTIcms::cst10, TCSTIcms::cst20, TCSTIcms::cst70})
             && icmsDifereDoProduto(icms.vICMS, icms.pICMS, icms.vBC);
     }},
    {625, {}, "625-Rejeição: Inscrição SUFRAMA deve ser informada na venda com isenção para ZFM [nItem: ",
     [](const Contexto& c) {
         // Looks at the reason code and not at the exempted amount, so the code alone makes the
         // registration necessary.
         return c.imp().ICMS.motDesICMS == TnfMotivoDesoneracaoICMS::mdiSuframa && c.nfe.Dest.ISUF.isEmpty();
     }},
    {530, {}, "530-Rejeição: Operação com tributação de ISSQN sem informar a Inscrição Municipal [nItem: ",
     [](const Contexto& c) {
         const TISSQN& iss = c.imp().ISSQN;
         // One trace of ISSQN in an item is enough to require the emitter's municipal
         // registration. The missing field belongs to the document, so the message appears once
         // for each such item.
         return c.nfe.Emit.IM.isEmpty()
             && (maiorQueZero(iss.vBC) || maiorQueZero(iss.vAliq) || maiorQueZero(iss.vISSQN) || iss.cMunFG > 0
                 || !iss.cListServ.isEmpty());
     }},
    {287, {}, "287-Rejeição: Código Município do FG - ISSQN: dígito inválido [nItem: ",
     [](const Contexto& c) {
         const int municipio = c.imp().ISSQN.cMunFG;
         // A code of zero means that no municipality was given and is skipped.
         return municipio > 0 && !tolv::toolkit::ValidarCodigoMunicipio(municipio);
     }},
    {629, {}, "629-Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e Quantidade "
              "Comercial [nItem: ",
     [](const Contexto& c) {
         // an item without quantity and unit value (a document put together by hand) is left out
         const TProd& p = c.prod();
         // Either field filled brings the item in: a quantity of 3 with a unit value of 0 demands
         // a vProd of 0.00, within 0.01.
         return (p.qCom != 0 || p.vUnCom != 0) && produtoDifereDaQuantidade(p.vProd, p.qCom, p.vUnCom);
     }},
    {611, kItem400, "611-Rejeição: GTIN (cEAN) inválido [nItem: ",
     [](const Contexto& c) { return comGtin(c.prod().cEAN) && !tolv::toolkit::GTINValido(c.prod().cEAN); }},
    {882, kItem400, "882-Rejeição: GTIN (cEAN) com prefixo inválido [nItem: ",
     [](const Contexto& c) { return comGtin(c.prod().cEAN) && !tolv::toolkit::PrefixoGTINValido(c.prod().cEAN); }},
    {885, kItem400, "885-Rejeição: GTIN informado, mas não informado o GTIN da unidade tributável [nItem: ",
     [](const Contexto& c) { return comGtin(c.prod().cEAN) && semGtin(c.prod().cEANTrib); }},
    {612, kItem400, "612-Rejeição: GTIN da unidade tributável (cEANTrib) inválido [nItem: ",
     [](const Contexto& c) {
         // Rules 612 and 884 repeat for the taxable unit what 611 and 882 check for the commercial
         // one. Rules 885 and 886 tie the two fields together: a code in one of them requires a
         // code in the other.
         return comGtin(c.prod().cEANTrib) && !tolv::toolkit::GTINValido(c.prod().cEANTrib);
     }},
    {884, kItem400, "884-Rejeição: GTIN da unidade tributável (cEANTrib) com prefixo inválido [nItem: ",
     [](const Contexto& c) {
         return comGtin(c.prod().cEANTrib) && !tolv::toolkit::PrefixoGTINValido(c.prod().cEANTrib);
     }},
    {886, kItem400, "886-Rejeição: GTIN da unidade tributável informado, mas não informado o GTIN [nItem: ",
     [](const Contexto& c) { return comGtin(c.prod().cEANTrib) && semGtin(c.prod().cEAN); }},
    {889, kItem400, "889-Rejeição: Obrigatória a informação do GTIN para o produto [nItem: ",
     [](const Contexto& c) { return vazio(c.prod().cEAN); }},
    {879, kItem400,
     "879-Rejeição: Informado item Produzido em Escala NÃO Relevante e não informado CNPJ do Fabricante [nItem: ",
     [](const Contexto& c) {
         // Only the explicit mark counts; the starting value ieNenhum passes without a
         // manufacturer.
         return c.prod().indEscala == TnfIndEscala::ieNaoRelevante && c.prod().CNPJFab.isEmpty();
     }},
    {489, kItem400, "489-Rejeição: CNPJFab informado inválido (DV ou zeros) [nItem: ",
     [](const Contexto& c) {
         return !c.prod().CNPJFab.isEmpty() && !tolv::toolkit::CNPJValido(c.prod().CNPJFab);
     }},
    {854, kItem400, "854-Rejeição: Unidade Tributável (tag:uTrib) incompatível com produto informado [nItem: ",
     [](const Contexto& c) {
         // "kg" is accepted as well as "KG", since igual ignores letter case. Products with
         // another ANP code are not bound to a unit by this rule.
         return c.prod().comb.cProdANP == kANPGLP && !igual(c.prod().uTrib, QStringLiteral("KG"));
     }},
    {877, kRastro, "877-Rejeição: Data de fabricação maior que a data de processamento [nItem: ",
     [](const Contexto& c) { return dia(c.prod().rastro[c.entrada].dFab) > dia(c.ide().dEmi); }},
    {870, kRastro, "870-Rejeição: Data de validade incompatível com data de fabricação [nItem: ",
     [](const Contexto& c) {
         const TRastroCollectionItem& r = c.prod().rastro[c.entrada];
         // Missing dates count as 30/12/1899: with both missing the rule passes, and with only the
         // expiry missing it fails. Equal days pass.
         return dia(r.dVal) < dia(r.dFab);
     }},
    {873, kMedicamento,
     "873-Rejeição: Operação com medicamentos e não informado os campos de rastreabilidade [nItem: ",
     [](const Contexto& c) {
         // Runs per medicine but looks for batches in the whole item, so one rastro entry covers
         // all the item's medicines. All the conditions must hold to fail: one of the purposes,
         // presence types or CFOPs named here excuses the item, and so does an entrance.
         return !c.prod().med[c.entrada].cProdANVISA.isEmpty() && c.prod().rastro.isEmpty()
             && !umDe(c.ide().finNFe, {FN::fnComplementar, FN::fnAjuste, FN::fnDevolucao})
             && !umDe(c.ide().indPres, {PC::pcInternet, PC::pcTeleatendimento})
             && !kCFOPsMedicamentoSemRastro.contains(c.prod().CFOP, Qt::CaseSensitive)
             && c.ide().tpNF == TTipoNFe::tnSaida;
     }},
    {461, kItem400,
     "461-Rejeição: Informado campos de percentual de GLP e/ou GLGNn e/ou GLGNi para produto diferente de GLP "
     "[nItem: ",
     [](const Contexto& c) {
         const TComb& comb = c.prod().comb;
         // A plain comparison with zero, without the 0.001 margin of maiorQueZero: the smallest
         // positive share counts.
         return comb.cProdANP != kANPGLP && (comb.pGLP > 0 || comb.pGNn > 0 || comb.pGNi > 0);
     }},
    {855, kItem400,
     "855-Rejeição: Somatório percentuais de GLP derivado do petróleo, GLGNn e GLGNi diferente de 100 [nItem: ",
     [](const Contexto& c) {
         const TComb& comb = c.prod().comb;
         // Currency adds exactly, so the sum is compared without a tolerance: 60 + 30 + 10 passes,
         // while three shares of 33.33 give 99.99 and fail.
         return comb.cProdANP == kANPGLP && comb.pGLP + comb.pGNn + comb.pGNi != 100;
     }},
};

// The expected vNF of rule 610.
Currency totalEsperado(const Contexto& c)
{
    const Somas& s = c.somas;
    // The value of services comes from the declared ISSQNtot.vServ, because outside adjustment
    // documents somar leaves service items out of s.vProd.
    Currency total = s.vProd + s.vFrete + s.vSeg + s.vOutro + s.vII + s.vIPI + c.nfe.Total.ISSQNtot.vServ + s.vPISST
        + s.vCOFINSST;
    // With direct invoicing of a vehicle these four amounts stay out of the total. One such item
    // decides this for the whole document.
    if (!s.faturamentoDireto)
        total += s.vICMSST + s.vFCPST + s.vICMSMonoReten + s.vIPIDevol;
    // Products of 100.00 with freight 10.00, discount 5.00 and exempted ICMS 8.00 give 97.00.
    return total - (s.vDesc + s.vICMSDeson);
}

// Table F: totals against the sums of the items.
const Regra kTotais[] = {
    {772, {}, "772-Rejeição: Operação Interestadual e UF de destino igual à UF do emitente",
     [](const Contexto& c) {
         // Fuel consumed in another state lifts this rule, and so does a recipient with the
         // emitter's own document number.
         return !c.somas.combustivelOutraUF && c.ide().idDest == DO::doInterestadual
             && igual(c.nfe.Dest.EnderDest.UF, c.ufEmit()) && !igual(c.nfe.Dest.CNPJCPF, c.nfe.Emit.CNPJCPF)
             && igual(c.nfe.Entrega.UF, c.ufEmit());
     }},
    {531, {}, "531-Rejeição: Total da BC ICMS difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vBC, c.nfe.Total.ICMSTot.vBC); }},
    {532, {}, "532-Rejeição: Total do ICMS difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vICMS, c.nfe.Total.ICMSTot.vICMS); }},
    {795, {}, "795-Rejeição: Total do ICMS desonerado difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vICMSDeson, c.nfe.Total.ICMSTot.vICMSDeson); }},
    {533, {}, "533-Rejeição: Total da BC ICMS-ST difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vBCST, c.nfe.Total.ICMSTot.vBCST); }},
    {534, {}, "534-Rejeição: Total do ICMS-ST difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vICMSST, c.nfe.Total.ICMSTot.vST); }},
    {564, {}, "564-Rejeição: Total do Produto / Serviço difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vProd, c.nfe.Total.ICMSTot.vProd); }},
    {535, {}, "535-Rejeição: Total do Frete difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vFrete, c.nfe.Total.ICMSTot.vFrete); }},
    {536, {}, "536-Rejeição: Total do Seguro difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vSeg, c.nfe.Total.ICMSTot.vSeg); }},
    {537, {}, "537-Rejeição: Total do Desconto difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vDesc, c.nfe.Total.ICMSTot.vDesc); }},
    {601, {}, "601-Rejeição: Total do II difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vII, c.nfe.Total.ICMSTot.vII); }},
    {538, {}, "538-Rejeição: Total do IPI difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vIPI, c.nfe.Total.ICMSTot.vIPI); }},
    {602, {}, "602-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ICMS",
     [](const Contexto& c) { return difere(c.somas.vPIS, c.nfe.Total.ICMSTot.vPIS); }},
    {603, {}, "603-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ICMS",
     [](const Contexto& c) { return difere(c.somas.vCOFINS, c.nfe.Total.ICMSTot.vCOFINS); }},
    {604, {}, "604-Rejeição: Total do vOutro difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vOutro, c.nfe.Total.ICMSTot.vOutro); }},
    {608, {}, "608-Rejeição: Total do PIS difere do somatório dos itens sujeitos ao ISSQN",
     [](const Contexto& c) { return difere(c.somas.vPISISSQN, c.nfe.Total.ISSQNtot.vPIS); }},
    {609, {}, "609-Rejeição: Total da COFINS difere do somatório dos itens sujeitos ao ISSQN",
     [](const Contexto& c) { return difere(c.somas.vCOFINSISSQN, c.nfe.Total.ISSQNtot.vCOFINS); }},
    {861, {}, "861-Rejeição: Total do FCP difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vFCP, c.nfe.Total.ICMSTot.vFCP); }},
    {862, k55, "862-Rejeição: Total do FCP ST difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vFCPST, c.nfe.Total.ICMSTot.vFCPST); }},
    {859, k55,
     "859-Rejeição: Total do FCP retido anteriormente por Substituição Tributária difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vFCPSTRet, c.nfe.Total.ICMSTot.vFCPSTRet); }},
    {863, k55, "863-Rejeição: Total do IPI devolvido difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vIPIDevol, c.nfe.Total.ICMSTot.vIPIDevol); }},
    {610, {}, "610-Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.",
     [](const Contexto& c) {
         // One item with a CFOP starting with 3 switches the comparison off for the whole
         // document.
         if (c.somas.itemImportacao)
             return false;
         const Currency vNF = c.nfe.Total.ICMSTot.vNF;
         const Currency esperado = totalEsperado(c);
         // Both comparisons must fail, so vNF is accepted with the exempted ICMS subtracted or
         // not. If 97.00 is expected and 8.00 was exempted, 97.00 and 105.00 pass while 101.00
         // fails.
         return difere(vNF, esperado, kToleranciaTotalNF)
             && difere(vNF, esperado + c.somas.vICMSDeson, kToleranciaTotalNF);
     }},
    {685, {}, "685-Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens",
     [](const Contexto& c) { return difere(c.somas.vTotTrib, c.nfe.Total.ICMSTot.vTotTrib); }},
};

// Returns are outside this mask; row 871 deals with them and requires entries marked as without
// payment.
const Escopo kPagamento{Modelos::NFeNFCe, Layout::Desde400, kNormalOuComplementar};
const Escopo kPagamentoNFCe{Modelos::NFCe, Layout::Desde400, kNormalOuComplementar};

// Table G: payments.
const Regra kPagamentos[] = {
    {767, {Modelos::NFCe, Layout::Ate310},
     "767-Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal",
     [](const Contexto& c) { return difere(somaPagamentos(c.nfe), c.nfe.Total.ICMSTot.vNF); }},
    {899, kPagamentoNFCe, "899-Rejeição: Informado incorretamente o campo meio de pagamento",
     [](const Contexto& c) {
         // One such entry is enough to fail, even next to real payments.
         return std::any_of(c.nfe.pag.begin(), c.nfe.pag.end(), [](const TpagCollectionItem& p) {
             return p.tPag == TnfFormaPagamento::fpSemPagamento;
         });
     }},
    {865, kPagamentoNFCe, "865-Rejeição: Total dos pagamentos menor que o total da nota",
     [](const Contexto& c) { return excede(c.nfe.Total.ICMSTot.vNF, somaPagamentos(c.nfe)); }},
    {866, kPagamento,
     "866-Rejeição: Ausência de troco quando o valor dos pagamentos informados for maior que o total da nota",
     [](const Contexto& c) {
         // Payments of 120.00 on a total of 100.00 need a change value. Whether that value is
         // right is left to rule 869.
         return c.nfe.pag.vTroco.isZero() && excede(somaPagamentos(c.nfe), c.nfe.Total.ICMSTot.vNF);
     }},
    {869, kPagamento, "869-Rejeição: Valor do troco incorreto",
     [](const Contexto& c) {
         const Currency troco = c.nfe.pag.vTroco;
         // Payments less change must equal vNF within 0.001, as 120.00 - 20.00 does for 100.00.
         // Without change this rule is silent, and the plain sums are compared by 866 and, for the
         // NFC-e, by 865.
         return maiorQueZero(troco) && difere(c.nfe.Total.ICMSTot.vNF, somaPagamentos(c.nfe) - troco);
     }},
    {871, {Modelos::NFeNFCe, Layout::Desde400, fin(FN::fnDevolucao), Laco::Pagamento},
     "871-Rejeição: O campo Meio de Pagamento deve ser preenchido com a opção Sem Pagamento",
     [](const Contexto& c) { return c.pag().tPag != TnfFormaPagamento::fpSemPagamento; }},
};

// ---- Running the tables --------------------------------------------------------------------------

bool noEscopo(const Escopo& escopo, const Contexto& c)
{
    // A row applies only when model, layout and purpose all agree. The switches have no default
    // branch, which lets a compiler warn when an enumerator is added and not handled.
    const int modelo = c.ide().modelo;
    switch (escopo.modelos) {
    case Modelos::Todos: break;
    case Modelos::NFe:
        if (modelo != 55)
            return false;
        break;
    case Modelos::NFCe:
        if (modelo != 65)
            return false;
        break;
    case Modelos::NFeNFCe:
        if (modelo != 55 && modelo != 65)
            return false;
        break;
    }
    switch (escopo.layout) {
    case Layout::Todos: break;
    case Layout::Ate310:
        // Layout 3.10 gives 310 and stays in; 4.00 gives 400 and is out.
        if (versao(c.nfe) >= 400)
            return false;
        break;
    case Layout::Desde400:
        if (versao(c.nfe) < 400)
            return false;
        break;
    }
    // The document's purpose is turned into its bit and looked up in the mask; a mask of 0 takes
    // any purpose.
    return escopo.finalidades == 0 || (escopo.finalidades & fin(c.ide().finNFe)) != 0;
}

// Tells executar how often a block runs. An empty list gives 0, so its rules report nothing: 871,
// for one, cannot fail without payments. A new Laco value needs a case here, or its rows would
// fall to the final 0 and never run.
int entradas(Laco laco, const Contexto& c)
{
    switch (laco) {
    case Laco::Nenhum: return 1;
    case Laco::Duplicata: return c.nfe.Cobr.Dup.Count();
    case Laco::AutXML: return c.nfe.autXML.Count();
    // The item is null outside the item table; the test keeps a misplaced row from dereferencing
    // it and gives it no entries instead.
    case Laco::Rastro: return c.item ? c.item->Prod.rastro.Count() : 0;
    case Laco::Medicamento: return c.item ? c.item->Prod.med.Count() : 0;
    case Laco::Pagamento: return c.nfe.pag.Count();
    }
    return 0;
}

// The scope is tested first, and the short circuit keeps falha from running on a document outside
// it. A failure only adds a line of text, so the rules that follow still run.
void avaliar(const Regra& regra, const Contexto& c, const QString& sufixo, QString& falhas)
{
    if (noEscopo(regra.escopo, c) && regra.falha(c)) {
        // The messages are UTF-8 bytes in a plain char array; reading them as Latin-1 would break
        // the accented letters.
        falhas += QString::fromUtf8(regra.mensagem);
        falhas += sufixo;
        falhas += QLatin1String("\r\n");
    }
}

// Runs the rows in table order and joins neighbours with the same laco into a block. Two
// installments give 857, 894 and 867 for the first one and then the same three for the second.
void executar(std::span<const Regra> tabela, Contexto& c, const QString& sufixo, QString& falhas)
{
    std::size_t i = 0;
    while (i < tabela.size()) {
        const Laco laco = tabela[i].escopo.laco;
        if (laco == Laco::Nenhum) {
            avaliar(tabela[i], c, sufixo, falhas);
            ++i;
            continue;
        }
        std::size_t fim = i;
        // Looks for the end of the block. The row at i matches its own laco, so fim ends up beyond
        // i and the outer loop moves forward.
        while (fim < tabela.size() && tabela[fim].escopo.laco == laco)
            ++fim;
        const int n = entradas(laco, c);
        for (int entrada = 0; entrada < n; ++entrada) {
            // Set before the rows run, since dup(), pag() and the rules that index a list
            // themselves read it.
            c.entrada = entrada;
            for (std::size_t j = i; j < fim; ++j)
                avaliar(tabela[j], c, sufixo, falhas);
        }
        c.entrada = -1;
        // Jumps past the whole block, also when the list was empty and nothing ran.
        i = fim;
    }
}

// Adds the items up in one pass, so that the rows of kTotais only have to compare. Some amounts
// count only when the item takes part in the document total; the rest count for all items.
Somas somar(const TNFe& nfe)
{
    Somas s;
    const bool ajuste = nfe.Ide.finNFe == FN::fnAjuste;
    for (const TDetCollectionItem& item : nfe.Det) {
        const TProd& p = item.Prod;
        const TImposto& i = item.Imposto;
        const bool ehServico = servico(item);
        // An item marked as outside the total adds nothing in this block, but its freight,
        // discount, II, IPI and the other amounts below are still added.
        if (p.IndTot == TnfIndicadorTotal::itSomaTotalNFe) {
            s.vBC += i.ICMS.vBC;
            s.vICMS += i.ICMS.vICMS;
            s.vBCST += i.ICMS.vBCST;
            s.vICMSST += i.ICMS.vICMSST;
            s.vFCP += i.ICMS.vFCP;
            s.vFCPST += i.ICMS.vFCPST;
            s.vFCPSTRet += i.ICMS.vFCPSTRet;
            s.vICMSMonoReten += i.ICMS.vICMSMonoReten;
            // The value of a service reaches the expected total through ISSQNtot.vServ, so adding
            // it here would count it twice. An adjustment document counts it here all the same.
            if (!ehServico || ajuste)
                s.vProd += p.vProd;
            // PIS-ST, like COFINS-ST below, is added only when the item declares it part of the
            // total.
            if (i.PISST.indSomaPISST == TIndSomaPISST::ispPISSTCompoe)
                s.vPISST += i.PISST.vPIS;
            if (i.COFINSST.indSomaCOFINSST == TIndSomaCOFINSST::iscCOFINSSTCompoe)
                s.vCOFINSST += i.COFINSST.vCOFINS;
        }
        // Splits PIS and COFINS by kind of item: services feed rules 608 and 609, the others 602
        // and 603. IndTot plays no part in this.
        if (ehServico) {
            s.vPISISSQN += i.PIS.vPIS;
            s.vCOFINSISSQN += i.COFINS.vCOFINS;
        } else {
            s.vPIS += i.PIS.vPIS;
            s.vCOFINS += i.COFINS.vCOFINS;
        }
        s.vFrete += p.vFrete;
        s.vSeg += p.vSeg;
        s.vDesc += p.vDesc;
        s.vOutro += p.vOutro;
        s.vII += i.II.vII;
        s.vIPI += i.IPI.vIPI;
        s.vIPIDevol += item.vIPIDevol;
        s.vICMSDeson += i.ICMS.vICMSDeson;
        s.vTotTrib += i.vTotTrib;

        // An empty UFcons means that no state of consumption was given. Below layout 4.00 the flag
        // stays off, so rule 772 has no fuel exception there.
        if (versao(nfe) >= 400 && !p.comb.UFcons.isEmpty() && !igual(p.comb.UFcons, nfe.Emit.EnderEmit.UF))
            s.combustivelOutraUF = true;
        if (p.veicProd.tpOP == TnfTipoOperacao::toFaturamentoDireto)
            s.faturamentoDireto = true;
        if (p.CFOP.startsWith(u'3'))
            s.itemImportacao = true;
    }
    return s;
}

} // namespace

// Defined outside the anonymous namespace, so that code beyond the rule tables can ask the same
// question as rule 766.
bool CSTIndevidoNFCe(TCSTIcms aCST)
{
    using S = TCSTIcms;
    return umDe(aCST, {S::cst10, S::cst30, S::cst50, S::cst51, S::cst70});
}

// Rule 383 asks this and rule 766 asks the CST question for the same NFC-e item, whichever of the
// two codes it uses. The unused field must therefore hold a value outside these lists.
bool CSOSNIndevidoNFCe(TCSOSNIcms aCSOSN)
{
    using S = TCSOSNIcms;
    return umDe(aCSOSN, {S::csosn101, S::csosn201, S::csosn202, S::csosn203});
}

// Keeps a pointer and not a copy: the document must outlive the validator, and a later Validar
// sees the changes made to it in the meantime.
TNFeValidarRegras::TNFeValidarRegras(const TNFe& AOwner) : FNFe(&AOwner) {}

// Returns true when no rule failed; otherwise FErros holds a heading with nNF and one message per
// line. The tables run to the end even after a failure, so one call reports every broken rule.
// Agora is the clock of the time rules, so the same document, settings and moment give the same
// result.
bool TNFeValidarRegras::Validar(const QDateTime& Agora)
{
    FAgora = Agora;
    // Cleared first, so that a passing run does not leave the errors of an earlier one behind.
    FErros.clear();

    const TNFe& nfe = *FNFe;
    // Filled in the field order of Contexto, starting with no item, no list entry and untouched
    // sums.
    Contexto c{nfe, *this, FAgora, nullptr, -1, {}};
    QString falhas;

    executar(kGerais, c, {}, falhas);
    // A document of another model skips both of these tables but still goes through the general,
    // common, item, total and payment ones.
    if (nfe.Ide.modelo == 55)
        executar(kNFe, c, {}, falhas);
    else if (nfe.Ide.modelo == 65)
        executar(kNFCe, c, {}, falhas);
    executar(kComuns, c, {}, falhas);
    for (const TDetCollectionItem& item : nfe.Det) {
        // Must be set before the table runs, because the item rules and the counts of their lists
        // read it.
        c.item = &item;
        // The suffix closes the bracket that the item messages leave open: an nItem of 3 gives
        // "[nItem: 3]". The number is the item's own field and not its position in the list.
        executar(kItens, c, QString::number(item.Prod.nItem) + u']', falhas);
    }
    // The remaining tables concern the whole document; a null item also keeps this pointer from
    // staying on the last one.
    c.item = nullptr;
    // Has to come before kTotais, whose rows and totalEsperado compare these sums with the
    // declared totals.
    c.somas = somar(nfe);
    executar(kTotais, c, {}, falhas);
    executar(kPagamentos, c, {}, falhas);

    // FErros is left empty on success; the heading is written only when there is a message to
    // follow it.
    if (falhas.isEmpty())
        return true;
    FErros = QStringLiteral("Erro(s) nas Regras de negócios da NF-e: ") + QString::number(nfe.Ide.nNF)
        + QLatin1String("\r\n") + falhas;
    return false;
}

} // namespace tolv::fiscal
