#pragma once
// The statement of an invoice list (the NF-e list, the NFC-e list): the company, the issue
// period, the customer, the situation codes of the selected tab, the search box applied to the
// ordering column and the ordering itself. Every typed or chosen value goes in as a bound
// parameter; the column and field names come only from the list's own definition. The title
// clicks that change the ordering column and direction live here too, so both lists keep one rule.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

namespace tolv::invoices {

// How the search box acts on a column of the list.
enum class TBuscaColuna {
    Texto,   // the field starts with the typed text: "<field> LIKE :TEXTO", the text followed by "%"
    Nenhuma, // the box does not filter this column (the period already does)
    Periodo, // the field lies within the period, whatever the box holds
    Valor    // the field is at least the typed amount, read as a Brazilian number ("1.234,56")
};

struct TColunaListaNotas
{
    QString Titulo; // the grid's title ("Número")
    QString Campo;  // the field the list is ordered by ("NFE.NUMERO_NOTAFISCAL")
    TBuscaColuna Busca = TBuscaColuna::Texto;
    QString CampoBusca; // the expression the box is matched against; empty: Campo
};

struct TDefinicaoListaNotas
{
    // The statement up to its WHERE conditions (it must end with a WHERE clause: the filters follow
    // with " AND ...").
    QString SqlBase;
    QString CampoEmpresa;
    QString CampoEmissao;
    QString CampoCliente;
    QString CampoSituacao;
    QList<TColunaListaNotas> Colunas;
    QList<QStringList> CodigosAbas; // the situation codes each tab lists
};

struct TConsultaListaNotas
{
    QString Sql;
    QList<std::pair<QString, QVariant>> Parametros;
};

class TFiltroListaNotas
{
public:
    explicit TFiltroListaNotas(TDefinicaoListaNotas ADefinicao);

    const TDefinicaoListaNotas& Definicao() const { return FDefinicao; }

    // The list's choices.
    int Empresa = 0;
    QDate Inicio;
    QDate Fim;
    int Cliente = 0; // 0: every customer
    int Aba = 0;
    QString Texto; // the search box

    // The ordering column (the first at start) and its direction (ascending at start).
    int Coluna() const { return FColuna; }
    bool Descendente() const { return FDescendente; }
    QString Direcao() const; // " ASC" or " DESC"
    // A title click: the ordering column while ascending turns descending; anything else orders
    // ascending by the clicked column. Out-of-range columns are ignored.
    void ClicarTitulo(int AColuna);
    // The column's title, with ">> " in front for the ordering column.
    QString Titulo(int AColuna) const;
    // The search group's caption: "F5 | Localizar <<" + the ordering column's title + ">> ".
    QString TituloBusca() const;

    // The statement with its parameters. A search text on a Valor column that is no number raises
    // core::ConversionError with the message for the user; nothing else is checked against the
    // database.
    TConsultaListaNotas Consulta() const;

    // "Total" typed as a Brazilian number: "1.234,56" -> 1234.56, "10,5" -> 10.5. Raises
    // core::ConversionError ("Valor inválido para pesquisa no Total: ...") on anything else.
    static double LerValor(const QString& ATitulo, const QString& ATexto);

private:
    TDefinicaoListaNotas FDefinicao;
    int FColuna = 0;
    bool FDescendente = false;
};

} // namespace tolv::invoices
