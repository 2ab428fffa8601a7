#pragma once
// The preview area of the label-layout editor: paints the sample labels of a TPreviaEtiqueta (white
// labels, their field names and a sample barcode), each element clipped to its label.
#include "operations/etiquetas/PreviaEtiqueta.h"

#include <QWidget>

namespace tolv::operations {

class TPainelPreviaEtiqueta : public QWidget
{
    Q_OBJECT

public:
    explicit TPainelPreviaEtiqueta(QWidget* parent = nullptr);

    void MostrarPrevia(const TPreviaEtiqueta& APrevia);
    const TPreviaEtiqueta& Previa() const { return FPrevia; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TPreviaEtiqueta FPrevia;
};

} // namespace tolv::operations
