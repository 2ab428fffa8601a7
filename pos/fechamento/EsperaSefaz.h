#pragma once
// While the sale closing waits for SEFAZ (a slow answer, the polls of a lot's receipt), the sale
// screen stays painted and says it is waiting: the component's waits process the window's events
// (its clock goes on) with the cashier's keys and clicks ignored, so no other operation starts
// meanwhile. Set for one closing; the component waits as before once it ends.
#include <QObject>
#include <QString>

#include <functional>

namespace tolv::fiscal {
class TFiscalNFe;
}

namespace tolv::pos {

class TEsperaSefaz : public QObject
{
public:
    explicit TEsperaSefaz(fiscal::TFiscalNFe& aFiscalNFe);
    ~TEsperaSefaz() override;
    TEsperaSefaz(const TEsperaSefaz&) = delete;
    TEsperaSefaz& operator=(const TEsperaSefaz&) = delete;

protected:
    bool eventFilter(QObject* aObjeto, QEvent* aEvento) override;

private:
    // The wait box with aTexto (when it says something else), then the pending events with the
    // cashier's input ignored.
    void Manter(const QString& aTexto);

    fiscal::TFiscalNFe& FFiscalNFe;
    std::function<void()> FAoAguardarAnterior;
    std::function<void(unsigned)> FAguardarAnterior;
};

} // namespace tolv::pos
