#pragma once
// A box of the dashboard page, styled by its classes as on a web page:
//   box        white, shadow 0 4px 6px rgba(0,0,0,.1), radius 8px, padding 1rem, centred text;
//              on hover moved up 2px with the shadow 0 6px 12px rgba(0,0,0,.15)
//   box2       as box without the hover effect;   box3   as box2 without centred text
//   primary    background #005a92, text #FFFFFF;  secundary  background #09b7d3, text #FFFFFF
//   graphic    padding 1rem
// Below 768px of page width (setEstreito) a box gets a bottom margin of 1rem. The box paints its
// own background and shadow, so it renders offscreen like any widget.
#include <QColor>
#include <QFrame>
#include <QStringList>

namespace tolv::ui {

class TCaixaPainel : public QFrame
{
    Q_OBJECT

public:
    static constexpr int Raio = 8;
    static constexpr int Preenchimento = 16; // 1rem
    static constexpr int Elevacao = 2;

    explicit TCaixaPainel(const QStringList& AClasses, QWidget* parent = nullptr);

    const QStringList& Classes() const { return FClasses; }
    bool TemClasse(const QString& AClasse) const { return FClasses.contains(AClasse); }
    bool Centralizado() const;
    QColor CorFundo() const;
    QColor CorTexto() const;

    bool Elevado() const { return FElevado; }
    bool Estreito() const { return FEstreito; }
    virtual void setEstreito(bool AEstreito);

    // The painted box (without the shadow), as it stands now.
    QRect AreaCaixa() const;

protected:
    void paintEvent(QPaintEvent* AEvento) override;
    void enterEvent(QEnterEvent* AEvento) override;
    void leaveEvent(QEvent* AEvento) override;

private:
    void AplicarMargens();

    QStringList FClasses;
    bool FElevado = false;
    bool FEstreito = false;
};

} // namespace tolv::ui
