/*
 * Fills and hands out the single table of texts that the criteria search shows. The table gets its
 * default texts on the first call of the accessor, and from then on each caller receives the same
 * writable object, so a changed text is seen by whoever reads it afterwards. Texts already copied
 * out, such as captions set on the widgets of an open dialog, do not follow a later change.
 */
#include "masterdata/pesquisa/EstSearchDialogIntl.h"

namespace tolv::masterdata {

// Assigns every member, so calling it again also discards the texts a program has put in.
void TEstSearchDialogIntl::DefaultTranslations()
{
    CaptionDialog = QStringLiteral("Pesquisa");
    // The ampersand marks the Alt mnemonic. The dialog ties these labels to the controls of its
    // first criteria line, so Alt+P from "O&pção:" moves to the comparison box.
    LabelField = QStringLiteral("Pesquisar no campo:");
    LabelComparison = QStringLiteral("O&pção:");
    LabelValue = QStringLiteral("Procurar por:");
    LabelOperator = QStringLiteral("Ope&rador:");

    ButtonMore = QStringLiteral("Mais");
    ButtonLess = QStringLiteral("Menos");
    ButtonSearch = QStringLiteral("Pesquisa");
    // A modal dialog takes the Ok and Cancelar texts; the other styles take Selecione and Fechar,
    // because their window stays open after a row is chosen.
    ButtonOK = QStringLiteral("&Ok");
    ButtonCancel = QStringLiteral("Cancelar");
    ButtonSelect = QStringLiteral("Selecione");
    ButtonClose = QStringLiteral("Fechar");
    ButtonCustomize = QStringLiteral("Personalizar...");

    HintField = QStringLiteral("Selecionar campo para pesquisar por");
    HintComparison = QStringLiteral("Selecione a forma de comparar contendo valor");
    HintValue = QStringLiteral("Digite o que desejea pesquisar");
    HintOperator = QStringLiteral("Selecione a forma de combinar com outros critérios");
    HintMore = QStringLiteral("Adicione os critérios de pesquisa");
    HintLess = QStringLiteral("Remova os critérios de pesquisa");
    HintSearch = QStringLiteral("Pesquisa (pressione ENTER após digitar)");
    HintCustomize = QStringLiteral("Personalizar pesquisa pré-definida na lista de critérios");
    HintPreset = QStringLiteral("Selecione uma lista pré-definida");

    ErrorInvalidDateTimeFormula = QStringLiteral("Forma de data/hora é inválida");
    ErrorInvalidDate = QStringLiteral("Data inválida");
    ErrorInvalidTime = QStringLiteral("Hora inválida");
    ErrorInvalidDateTime = QStringLiteral("data/hora inválida");
    ErrorInvalidNumber = QStringLiteral("Número inválido");
    // A replacement text must spell both placeholders exactly like this, since TooManyRecordsText
    // searches for them literally.
    MessageTooManyRecords = QStringLiteral(
        "O número de registros %0:d excedeu o limite maximo de %1:d. Use mais critérios específico de pesquisa.");

    DateTimeValueNow = QStringLiteral("NOW");
    DateTimeValueSecond = QStringLiteral("SECOND");
    DateTimeValueMinute = QStringLiteral("MINUTE");
    DateTimeValueHour = QStringLiteral("HOUR");
    DateTimeValueDay = QStringLiteral("DAY");
    DateTimeValueWeek = QStringLiteral("WEEK");
    DateTimeValueMonth = QStringLiteral("MONTH");
    DateTimeValueQuarter = QStringLiteral("QUARTER");
    DateTimeValueHalfYear = QStringLiteral("HALFYEAR");
    DateTimeValueYear = QStringLiteral("YEAR");
    DateTimeValueRSecond = QStringLiteral("RSECOND");
    DateTimeValueRMinute = QStringLiteral("RMINUTE");
    DateTimeValueRHour = QStringLiteral("RHOUR");
    DateTimeValueRDay = QStringLiteral("RDAY");
    DateTimeValueRWeek = QStringLiteral("RWEEK");
    DateTimeValueRMonth = QStringLiteral("RMONTH");
    DateTimeValueRQuarter = QStringLiteral("RQUARTER");
    DateTimeValueRYear = QStringLiteral("RYEAR");

    ComparisonContains = QStringLiteral("contenha");
    ComparisonBeginsWith = QStringLiteral("inície com");
    ComparisonNotBeginsWith = QStringLiteral("não inicia com");
    ComparisonNotContains = QStringLiteral("não deve conter");
    ComparisonEndsWith = QStringLiteral("termina com");
    ComparisonNotEndsWith = QStringLiteral("não termina com");
    ComparisonEmpty = QStringLiteral("está vazio");
    ComparisonNotEmpty = QStringLiteral("não está vazio");

    OperatorAnd = QStringLiteral("and");
    OperatorOr = QStringLiteral("or");
    OperatorAndAll = QStringLiteral("and all");
    OperatorOrAll = QStringLiteral("or all");

    CustomPresetAdd = QStringLiteral("Store current search criteria");
    CustomPresetRemove = QStringLiteral("Remove selected predefined search");
    CustomPresetDescription = QStringLiteral("Description:");
    CustomPresetShortcut = QStringLiteral("Shortcut key:");
    CustomPresetCustomized = QStringLiteral("Customized:");
    CustomPresetCaption = QStringLiteral("Customize");
    CustomPresetErrorDescriptionEmpty = QStringLiteral("Description must have a value");
    CustomPresetErrorDescriptionInUse = QStringLiteral("Description is already in use");
    CustomPresetErrorShortcutInUse = QStringLiteral("Shortcut is already in use");
}

// Works on a copy, so the table keeps its placeholders for the next call. With 1500 and 1000 the
// text begins "O número de registros 1500 excedeu o limite maximo de 1000".
QString TEstSearchDialogIntl::TooManyRecordsText(qint64 count, qint64 max) const
{
    QString text = MessageTooManyRecords;
    text.replace(QLatin1String("%0:d"), QString::number(count));
    text.replace(QLatin1String("%1:d"), QString::number(max));
    return text;
}

TEstSearchDialogIntl& EstSearchDialogIntl()
{
    // C++ runs this construction once even when several threads arrive together; later writes to
    // the texts have no such protection.
    static TEstSearchDialogIntl instance;
    return instance;
}

} // namespace tolv::masterdata
