/*
 * Parses INI text into an ordered list of sections plus a hash from lower-case name to list
 * position, and answers look-ups from both. Carregar must run before a look-up can find anything,
 * and a later run starts from empty. SecaoExiste, Chaves and Valor go through Buscar and treat an
 * unknown section as empty, not as an error. CatalogoEmbutido supplies a built-in text that can be
 * handed to Carregar.
 */
#include "fiscal/sefaz/componente/CatalogoServicos.h"

#include <QFile>
#include <QSet>
#include <QStringList>

// The resource list is compiled into this static library; its registration must be pulled in
// by code the program calls, or the linker leaves it out.
static void registrarCatalogoServicos()
{
    // The macro declares a function in the scope where it stands, so it has to stay outside the
    // namespace or the linker will not find it.
    Q_INIT_RESOURCE(servicos);
}

namespace tolv::fiscal {

void CatalogoServicos::Carregar(const QString& Texto)
{
    FSecoes.clear();
    FIndice.clear();
    FPassos = 0;
    Secao* atual = nullptr;
    QSet<QString> chavesDaSecao; // the current section's keys in lower case: the first one counts
    const QStringList linhas = Texto.split(QLatin1Char('\n'));
    for (QString linha : linhas) {
        ++FPassos;
        linha = linha.trimmed();
        if (linha.isEmpty() || linha.startsWith(QLatin1Char(';')) || linha.startsWith(QLatin1Char('#')))
            continue;
        if (linha.startsWith(QLatin1Char('[')) && linha.endsWith(QLatin1Char(']'))) {
            const QString nome = linha.mid(1, linha.size() - 2).trimmed();
            chavesDaSecao.clear();
            if (Buscar(nome)) {
                atual = nullptr; // a repeated section: the first one counts
                continue;
            }
            // Taken before the append, the size is the index the new section will get. A nameless
            // section is listed but not indexed, so look-ups miss it.
            if (!nome.isEmpty())
                FIndice.insert(nome.toLower(), FSecoes.size());
            FSecoes.append({nome, {}});
            // A later append may move the list's items; the pointer is replaced right after each
            // one.
            atual = &FSecoes.last();
            continue;
        }
        // The first = splits the line, so a=b=c gives key a and value b=c.
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (!atual || igual <= 0)
            continue;
        const QString chave = linha.left(igual).trimmed();
        ++FPassos;
        const QString minuscula = chave.toLower();
        if (chavesDaSecao.contains(minuscula))
            continue;
        chavesDaSecao.insert(minuscula);
        atual->Chaves.append({chave, linha.mid(igual + 1).trimmed()});
    }
}

const CatalogoServicos::Secao* CatalogoServicos::Buscar(const QString& Nome) const
{
    if (Nome.isEmpty())
        return nullptr;
    ++FPassos;
    const auto achado = FIndice.constFind(Nome.toLower());
    return achado == FIndice.constEnd() ? nullptr : &FSecoes.at(*achado);
}

bool CatalogoServicos::SecaoExiste(const QString& Secao) const
{
    return Buscar(Secao) != nullptr;
}

QStringList CatalogoServicos::Secoes() const
{
    QStringList nomes;
    for (const Secao& secao : FSecoes)
        nomes << secao.Nome;
    return nomes;
}

QList<QPair<QString, QString>> CatalogoServicos::Chaves(const QString& Secao) const
{
    const auto* secao = Buscar(Secao);
    return secao ? secao->Chaves : QList<QPair<QString, QString>>();
}

QString CatalogoServicos::Valor(const QString& Secao, const QString& Chave) const
{
    if (const auto* secao = Buscar(Secao))
        for (const auto& par : secao->Chaves)
            if (par.first.compare(Chave, Qt::CaseInsensitive) == 0)
                return par.second;
    return {};
}

QString CatalogoEmbutido(const QString& Nome)
{
    registrarCatalogoServicos();
    QFile recurso(QStringLiteral(":/fiscal/sefaz/") + Nome + QStringLiteral(".ini"));
    if (!recurso.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(recurso.readAll());
}

} // namespace tolv::fiscal
