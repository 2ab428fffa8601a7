/*
 * Translates tagged text into ESC/POS bytes or plain text in a single left-to-right pass. Traduzir
 * splits the input at "<" and ">", sends plain stretches through texto and gives tags to
 * tagSimples or tagConteudo. The font flags and the translator's own copy of the settings change
 * as tags are met, so a tag affects only what follows it, and they carry over between calls on the
 * same object. The text model follows the same path: known tags are consumed and the font flags
 * kept, but no printer commands are written.
 */
#include "platform/devices/TradutorTags.h"

#include <QImage>
#include <QString>

#include <array>

namespace tolv::devices {

namespace {

constexpr char ESC = 0x1B;
constexpr char GS = 0x1D;
constexpr char FS = 0x1C;

void cmd(QByteArray& s, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        s.append(static_cast<char>(b));
}

// Low byte first, as ESC/POS expects its two-byte numbers: 576 is 0x0240 and goes out as 40 02.
void le16(QByteArray& s, int v)
{
    s.append(static_cast<char>(v & 0xFF));
    s.append(static_cast<char>((v >> 8) & 0xFF));
}

// Tags that carry a value between their opening and closing forms.
constexpr std::array<QStringView, 6> kTagsConteudo = {
    u"bmp", u"qrcode", u"qrcode_tipo", u"qrcode_error", u"qrcode_largura", u"mp_regiao"};

constexpr std::array<QStringView, 18> kTagsSimples = {
    u"c", u"/c", u"n", u"/n", u"e", u"/e", u"/fn", u"/ae", u"/ce", u"/zera", u"/lf", u"/logo",
    u"/linha_simples", u"/corte", u"/corte_total", u"/pular_linhas", u"mp", u"/mp"};

// The match is exact and case-sensitive, so "<QRCODE>" is printed as text.
bool eTagConteudo(QStringView nome)
{
    for (QStringView t : kTagsConteudo)
        if (t == nome)
            return true;
    return false;
}

} // namespace

TTradutorTags::TTradutorTags(const TConfigTradutor& config) : c_(config) {}

QStringList TTradutorTags::TagsConhecidas()
{
    QStringList r;
    for (QStringView t : kTagsSimples)
        r << QLatin1Char('<') + t.toString() + QLatin1Char('>');
    for (QStringView t : kTagsConteudo)
        r << QLatin1Char('<') + t.toString() + QLatin1Char('>');
    return r;
}

static int escCodePage(TPosPaginaCodigo pagina)
{
    // The code-page numbers of the ESC t table.
    switch (pagina) {
    case TPosPaginaCodigo::pc437: return 0;
    case TPosPaginaCodigo::pc850: return 2;
    case TPosPaginaCodigo::pc860: return 3;
    case TPosPaginaCodigo::pc1252: return 16;
    case TPosPaginaCodigo::pc852: return 18;
    case TPosPaginaCodigo::pc1250: return 45;
    }
    return 16;
}

QByteArray TTradutorTags::ComandoPaginaCodigo(TPosPaginaCodigo pagina)
{
    QByteArray r;
    cmd(r, {ESC, 't', escCodePage(pagina)});
    return r;
}

QString TTradutorTags::TagRegiao(int esquerda, int topo, int altura, int largura, int direcao)
{
    return QStringLiteral("<mp_regiao>%1,%2,%3,%4,%5</mp_regiao>")
        .arg(esquerda).arg(topo).arg(altura).arg(largura).arg(direcao);
}

// Expanded wins when both flags are set; the result sets the length of the "</linha_simples>"
// rule.
int TTradutorTags::colunasAtuais() const
{
    if (expandido_)
        return c_.colunasExpandida;
    return condensado_ ? c_.colunasCondensada : c_.colunasNormal;
}

void TTradutorTags::texto(QStringView t, QByteArray& saida) const
{
    if (t.isEmpty())
        return;
    if (c_.codificarPagina)
        codificarPagina(t, c_.pagina, saida);
    else
        saida.append(t.toUtf8());
}

void TTradutorTags::alimentar(QByteArray& saida) const
{
    if (c_.linhasEntreCupons <= 0)
        return;
    if (c_.escPos)
        cmd(saida, {ESC, 'd', qMin(c_.linhasEntreCupons, 255)});
    else
        saida.append(QByteArray(c_.linhasEntreCupons, '\n'));
}

// In "1 < 2 <n>x</n>" the first "<" pairs with the ">" of "<n>", giving the unknown name " 2 <n".
// Only that "<" is then written and reading resumes right after it, so the real "<n>" is still
// found.
void TTradutorTags::Traduzir(QStringView t, QByteArray& saida)
{
    qsizetype pos = 0;
    const qsizetype n = t.size();
    while (pos < n) {
        const qsizetype abre = t.indexOf(u'<', pos);
        if (abre < 0) {
            texto(t.mid(pos), saida);
            return;
        }
        texto(t.mid(pos, abre - pos), saida);
        const qsizetype fecha = t.indexOf(u'>', abre + 1);
        if (fecha < 0) {
            texto(t.mid(abre), saida);
            return;
        }
        const QStringView nome = t.mid(abre + 1, fecha - abre - 1);
        if (eTagConteudo(nome)) {
            const QString fim = QStringLiteral("</") + nome.toString() + QLatin1Char('>');
            const qsizetype fimPos = t.indexOf(fim, fecha + 1);
            // Without its closing form a content tag falls through and is printed as text, opening
            // form included.
            if (fimPos >= 0) {
                tagConteudo(nome, t.mid(fecha + 1, fimPos - fecha - 1), saida);
                pos = fimPos + fim.size();
                continue;
            }
        } else if (tagSimples(nome, saida)) {
            pos = fecha + 1;
            continue;
        }
        // Not a tag: the "<" is text, and what follows is read again.
        texto(t.mid(abre, 1), saida);
        pos = abre + 1;
    }
}

// Returns true for a known tag even when it writes nothing, which is what removes the tag from
// plain text. False makes Traduzir print it.
bool TTradutorTags::tagSimples(QStringView nome, QByteArray& s)
{
    const bool e = c_.escPos;
    if (nome == u"c") {
        condensado_ = true;
        if (e) cmd(s, {ESC, 'M', 1});
    } else if (nome == u"/c") {
        condensado_ = false;
        if (e) cmd(s, {ESC, 'M', 0});
    } else if (nome == u"n") {
        if (e) cmd(s, {ESC, 'E', 1});
    } else if (nome == u"/n") {
        if (e) cmd(s, {ESC, 'E', 0});
    } else if (nome == u"e") {
        expandido_ = true;
        if (e) cmd(s, {GS, '!', 0x10});
    } else if (nome == u"/e") {
        expandido_ = false;
        if (e) cmd(s, {GS, '!', 0x00});
    } else if (nome == u"/fn") {
        condensado_ = expandido_ = false;
        if (e) cmd(s, {ESC, '!', 0});
    } else if (nome == u"/ae") {
        if (e) cmd(s, {ESC, 'a', 0});
    } else if (nome == u"/ce") {
        if (e) cmd(s, {ESC, 'a', 1});
    } else if (nome == u"/zera") {
        condensado_ = expandido_ = false;
        if (e) {
            cmd(s, {ESC, '@'});
            // ESC @ also resets the printer's code page, so the page has to be selected again
            // before more text.
            if (c_.codificarPagina)
                s.append(ComandoPaginaCodigo(c_.pagina));
        }
    } else if (nome == u"/lf") {
        s.append('\n');
    } else if (nome == u"/logo") {
        if (e) cmd(s, {FS, 'p', 1, 0});
    } else if (nome == u"/linha_simples") {
        s.append(QByteArray(colunasAtuais(), '-'));
    } else if (nome == u"/corte" || nome == u"/corte_total") {
        alimentar(s);
        // The feed comes before either cut. Only "</corte>" depends on cortaPapel, and it asks for
        // a partial cut.
        if (e && nome == u"/corte_total")
            cmd(s, {GS, 'V', 0});
        else if (e && c_.cortaPapel)
            cmd(s, {GS, 'V', 1});
    } else if (nome == u"/pular_linhas") {
        alimentar(s);
    } else if (nome == u"mp") {
        if (e) cmd(s, {ESC, 'L'});
    } else if (nome == u"/mp") {
        // In page mode a form feed prints the composed page and returns the printer to standard
        // mode.
        if (e) s.append('\f');
    } else {
        return false;
    }
    return true;
}

void TTradutorTags::tagConteudo(QStringView nome, QStringView conteudo, QByteArray& s)
{
    // Content that is not a whole number keeps the current value.
    auto inteiro = [&](int atual) {
        bool ok = false;
        const int v = conteudo.trimmed().toInt(&ok);
        return ok ? v : atual;
    };
    // The three QR settings write no bytes; they change c_ for the later "<qrcode>" tags of this
    // translator.
    if (nome == u"qrcode_tipo") {
        c_.qrTipo = inteiro(c_.qrTipo);
    } else if (nome == u"qrcode_error") {
        c_.qrErrorLevel = inteiro(c_.qrErrorLevel);
    } else if (nome == u"qrcode_largura") {
        c_.qrLarguraModulo = inteiro(c_.qrLarguraModulo);
    } else if (!c_.escPos) {
        return; // pictures, QR codes and page regions have no plain-text form
    } else if (nome == u"qrcode") {
        qrCode(conteudo, s);
    } else if (nome == u"bmp") {
        imagem(conteudo.trimmed().toString(), s);
    } else if (nome == u"mp_regiao") {
        const auto partes = conteudo.split(u',');
        if (partes.size() != 5)
            return;
        std::array<int, 5> v{};
        for (int i = 0; i < 5; ++i) {
            bool ok = false;
            v[i] = partes[i].trimmed().toInt(&ok);
            // One bad field drops the whole region before any byte is written, so no partial
            // command reaches the printer.
            if (!ok || v[i] < 0 || v[i] > 0xFFFF)
                return;
        }
        // Direction first, then the area: left, top, width, height.
        cmd(s, {ESC, 'T', qMin(v[4], 3)});
        cmd(s, {ESC, 'W'});
        le16(s, v[0]);
        le16(s, v[1]);
        // The tag holds height before width while ESC W wants width first: "0,0,300,500,0" sends
        // 500 (F4 01), then 300 (2C 01).
        le16(s, v[3]);
        le16(s, v[2]);
    }
}

// The printer keeps the symbol settings and data between these commands, so model, module size,
// error level and data must all precede the final print command.
void TTradutorTags::qrCode(QStringView dados, QByteArray& s) const
{
    const QByteArray d = dados.toUtf8();
    // The command takes the digits as characters: 49 is model 1 and 50 model 2. Any type other
    // than 1 becomes 2.
    const int modelo = c_.qrTipo == 1 ? 49 : 50;
    cmd(s, {GS, '(', 'k', 4, 0, 49, 65, modelo, 0});
    cmd(s, {GS, '(', 'k', 3, 0, 49, 67, qBound(1, c_.qrLarguraModulo, 16)});
    cmd(s, {GS, '(', 'k', 3, 0, 49, 69, 48 + qBound(0, c_.qrErrorLevel, 3)});
    cmd(s, {GS, '(', 'k'});
    // The length also counts the three bytes written next, so 200 bytes of data announce 203 (CB
    // 00).
    le16(s, int(d.size()) + 3);
    cmd(s, {49, 80, 48});
    s.append(d);
    cmd(s, {GS, '(', 'k', 3, 0, 49, 81, 48});
}

void TTradutorTags::imagem(const QString& caminho, QByteArray& s) const
{
    QImage img(caminho);
    if (img.isNull())
        return;
    // The fixed 32-bit format is what allows each scan line to be read as QRgb below.
    img = img.convertToFormat(QImage::Format_ARGB32);
    const int largura = img.width();
    const int altura = img.height();
    // Rows are padded to whole bytes: 100 pixels take 13 bytes, with the last 4 bits left blank.
    const int bytesLinha = (largura + 7) / 8;
    cmd(s, {GS, 'v', '0', 0});
    le16(s, bytesLinha);
    le16(s, altura);
    for (int y = 0; y < altura; ++y) {
        const QRgb* linha = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int bx = 0; bx < bytesLinha; ++bx) {
            unsigned char b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = bx * 8 + bit;
                if (x >= largura)
                    break;
                const QRgb p = linha[x];
                // Dark and not transparent prints a dot.
                if (qAlpha(p) >= 128 && qGray(p) < 128)
                    b |= static_cast<unsigned char>(0x80 >> bit);
            }
            s.append(static_cast<char>(b));
        }
    }
}

} // namespace tolv::devices
