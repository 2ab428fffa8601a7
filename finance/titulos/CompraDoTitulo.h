#pragma once
// A payable written by a purchase (FIN_CTAPAGAR.IDCOMPRA) is paid only with a question when the
// supplier's NF-e of that purchase is cancelled at SEFAZ. Before it is paid, SEFAZ is asked the
// situation of the NF-e through the check the purchase entry registers (which records a
// cancellation it learns on the purchase, COMPRAS.CANCELADA_SEFAZ); then what is recorded decides:
// a purchase marked as cancelled is told with the title and asked about. When SEFAZ cannot be
// reached, the payment is asked about too, since a cancellation would go unseen. Without a
// registered check (a build without the purchase entry) what is recorded decides alone.
#include <QString>

#include <functional>

namespace tolv::db { class Database; }

namespace tolv::finance {

class TCompraDoTitulo
{
public:
    // Asks SEFAZ the situation of purchase ACompra's NF-e and records a cancellation; the words of
    // a failure to reach SEFAZ, empty when SEFAZ answered (or the purchase has no key).
    using TConsulta = std::function<QString(int ACompra)>;
    // Set once by the purchase entry's library when it registers its screens.
    static void DefinirConsulta(TConsulta AConsulta);

    explicit TCompraDoTitulo(db::Database& ABanco) : FBanco(ABanco) {}

    // The question to ask before payable ATitulo is paid ("Não" is the safe answer), empty when
    // nothing stands in the way: a title of no purchase, or of a purchase whose NF-e SEFAZ did
    // not report cancelled.
    QString PerguntaAntesDePagar(int ATitulo) const;

private:
    db::Database& FBanco;
};

} // namespace tolv::finance
