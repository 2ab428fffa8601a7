/*
 * Turns the choices made on a list screen into SQL text plus a list of named parameters, without
 * touching a database. The screen sets the public fields before it calls Consulta, which appends
 * the conditions to the definition's base statement in a fixed order and ends with the ordering.
 * ClicarTitulo alone changes the ordering column and direction; the titles, the search condition
 * and the ORDER BY all read them from there.
 */
#include "invoices/lista/FiltroListaNotas.h"

#include "platform/core/Errors.h"
#include "platform/core/Formats.h"

namespace tolv::invoices {

TFiltroListaNotas::TFiltroListaNotas(TDefinicaoListaNotas ADefinicao)
    : FDefinicao(std::move(ADefinicao))
{
}

QString TFiltroListaNotas::Direcao() const
{
    return FDescendente ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
}

void TFiltroListaNotas::ClicarTitulo(int AColuna)
{
    if (AColuna < 0 || AColuna >= FDefinicao.Colunas.size())
        return;
    // The direction is worked out before FColuna changes, because it compares the click with the
    // old column: from 2 ascending, a click on 2 gives descending, another click on 2 ascending, a
    // click on 3 ascending.
    FDescendente = AColuna == FColuna && !FDescendente;
    FColuna = AColuna;
}

QString TFiltroListaNotas::Titulo(int AColuna) const
{
    if (AColuna < 0 || AColuna >= FDefinicao.Colunas.size())
        return {};
    return (AColuna == FColuna ? QStringLiteral(">> ") : QString()) + FDefinicao.Colunas[AColuna].Titulo;
}

QString TFiltroListaNotas::TituloBusca() const
{
    // FColuna starts at 0 and takes only checked indexes, so it is never negative; the upper test
    // matters only for a definition without columns.
    const QString titulo = FColuna < FDefinicao.Colunas.size() ? FDefinicao.Colunas[FColuna].Titulo : QString();
    return QStringLiteral("F5 | Localizar <<") + titulo + QStringLiteral(">> ");
}

double TFiltroListaNotas::LerValor(const QString& ATitulo, const QString& ATexto)
{
    if (const auto valor = core::tryParseAmount(ATexto))
        return *valor;
    throw core::ConversionError(QStringLiteral("Valor inválido para pesquisa no %1: \"%2\".\r\n"
                                               "Informe um número, por exemplo 1.234,56.")
                                    .arg(ATitulo, ATexto.trimmed()));
}

TConsultaListaNotas TFiltroListaNotas::Consulta() const
{
    // Both ends of the period are bound further down, so a missing date is refused before any of
    // the statement is built.
    if (!Inicio.isValid() || !Fim.isValid())
        throw core::ConversionError(QStringLiteral("Data inválida no período da pesquisa."));

    TConsultaListaNotas c;
    c.Sql = FDefinicao.SqlBase;
    auto parametro = [&c](const QString& nome, const QVariant& valor) { c.Parametros.append({nome, valor}); };

    if (Cliente != 0) {
        c.Sql += QStringLiteral(" AND ") + FDefinicao.CampoCliente + QStringLiteral(" = :CLIENTE");
        parametro(QStringLiteral("CLIENTE"), Cliente);
    }
    c.Sql += QStringLiteral(" AND ") + FDefinicao.CampoEmpresa + QStringLiteral(" = :EMPRESA");
    parametro(QStringLiteral("EMPRESA"), Empresa);
    c.Sql += QStringLiteral(" AND ") + FDefinicao.CampoEmissao + QStringLiteral(" >= :INICIO AND ")
             + FDefinicao.CampoEmissao + QStringLiteral(" <= :FIM");
    parametro(QStringLiteral("INICIO"), Inicio);
    parametro(QStringLiteral("FIM"), Fim);

    if (FColuna < FDefinicao.Colunas.size()) {
        const TColunaListaNotas& coluna = FDefinicao.Colunas[FColuna];
        // The expression searched may differ from the field that orders the list: the ORDER BY
        // below uses Campo even when CampoBusca is set.
        const QString campo = coluna.CampoBusca.isEmpty() ? coluna.Campo : coluna.CampoBusca;
        const QString texto = Texto.trimmed();
        switch (coluna.Busca) {
        case TBuscaColuna::Texto:
            if (!texto.isEmpty()) {
                c.Sql += QStringLiteral(" AND ") + campo + QStringLiteral(" LIKE :TEXTO");
                parametro(QStringLiteral("TEXTO"), QString(texto + QLatin1Char('%')));
            }
            break;
        case TBuscaColuna::Periodo:
            // The same dates as the issue period (bound again under the same names).
            c.Sql += QStringLiteral(" AND ") + campo + QStringLiteral(" >= :INICIO AND ") + campo
                     + QStringLiteral(" <= :FIM");
            break;
        case TBuscaColuna::Valor:
            // A blank box adds no condition; otherwise "1.234,56" binds 1234.56 and keeps the
            // amounts from there up.
            if (!texto.isEmpty()) {
                c.Sql += QStringLiteral(" AND ") + campo + QStringLiteral(" >= :VALOR");
                parametro(QStringLiteral("VALOR"), LerValor(coluna.Titulo, texto));
            }
            break;
        case TBuscaColuna::Nenhuma:
            break;
        }
    }

    const QStringList codigos = Aba >= 0 && Aba < FDefinicao.CodigosAbas.size() ? FDefinicao.CodigosAbas[Aba]
                                                                                  : QStringList();
    // A tab without codes, or an index outside the tabs, lists nothing; leaving the condition out
    // would list every status instead.
    if (codigos.isEmpty()) {
        c.Sql += QStringLiteral(" AND 1 = 0");
    } else {
        QStringList nomes;
        for (qsizetype i = 0; i < codigos.size(); ++i) {
            // Each code gets a numbered parameter: two codes give IN (:SITUACAO0, :SITUACAO1), a
            // single one gives = :SITUACAO0.
            const QString nome = QStringLiteral("SITUACAO%1").arg(i);
            nomes << QLatin1Char(':') + nome;
            parametro(nome, codigos[i]);
        }
        c.Sql += QStringLiteral(" AND ") + FDefinicao.CampoSituacao
                 + (codigos.size() == 1 ? QStringLiteral(" = ") + nomes.first()
                                        : QStringLiteral(" IN (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }

    if (FColuna < FDefinicao.Colunas.size())
        c.Sql += QStringLiteral(" ORDER BY ") + FDefinicao.Colunas[FColuna].Campo + Direcao();
    return c;
}

} // namespace tolv::invoices
