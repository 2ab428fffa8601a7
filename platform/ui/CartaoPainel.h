#pragma once
// A card of the dashboard: a box whose top line (count_top: 14px, opacity 0.8) holds an icon and
// the title, whose middle line (count: 24px bold, 0.5rem above and below; 20px on a narrow page)
// holds the value (smaller still when it would not fit), and whose bottom line (count_bottom: 12px, opacity 0.7) holds a green arrow and
// the footnote. Every text is plain text.
#include "platform/ui/CaixaPainel.h"
#include "platform/ui/IconePainel.h"

class QLabel;
class QResizeEvent;

namespace tolv::ui {

class TCartaoPainel : public TCaixaPainel
{
    Q_OBJECT

public:
    static constexpr int FonteContagem = 24;
    static constexpr int FonteContagemEstreita = 20;

    TCartaoPainel(const QStringList& AClasses, TIconePainel::TIcone AIcone, const QString& ATitulo,
                  TIconePainel::TIcone ASeta, const QString& ARodape, QWidget* parent = nullptr);

    void setValor(const QString& AValor);
    QString Valor() const;
    QString Titulo() const;
    QString Rodape() const;
    QLabel* RotuloValor() const { return FValor; }
    TIconePainel* Icone() const { return FIcone; }
    TIconePainel* Seta() const { return FSeta; }

    void setEstreito(bool AEstreito) override;

protected:
    void resizeEvent(QResizeEvent* AEvento) override;

private:
    // The count's size, smaller only when its text would not fit the box.
    void AjustarFonteValor();

    QLabel* FTitulo;
    QLabel* FValor;
    QLabel* FRodape;
    TIconePainel* FIcone;
    TIconePainel* FSeta;
};

} // namespace tolv::ui
