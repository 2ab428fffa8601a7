#pragma once
// Fixture of item entry: the sale fixture with products the point of sale can add (their NCM
// registered), a coffee at 100,00 with ICMS 18 % and a barcode, the scale settings written to the
// scale INI, and readers of the items, stock movements and balances.
#include "pos/venda/VendaFixture.h"

#include "platform/core/BasePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tolv::test {

class ItemFixture : public VendaFixture
{
protected:
    void configurarEmpresa() override
    {
        VendaFixture::configurarEmpresa();
        executar(QStringLiteral("INSERT INTO CAD_NCM (ID, CODIGO, DESCRICAO) VALUES (1, '04069000', 'Queijos')"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_NCM = '04069000', CODIGO_BARRA = '2000100000009' "
                                "WHERE CODIGO = 100"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_NCM = '04069000', CODIGO_BARRA = '7890000000200' "
                                "WHERE CODIGO = 200"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS (CODIGO, EMPRESA, REFERENCIA, DESCRICAO, PRC_VENDA, "
                                "ESTOQUESALDO, ID_NCM, CODIGO_BARRA, ALIQ_ICMS, ID_CST_ICMS) VALUES (300, 1, 'CAFE', "
                                "'Café torrado 500g', 100, 20, '04069000', '7891000100103', 18, 0)"));
        executar(QStringLiteral("UPDATE CAD_PRODUTOS SET ID_CST_PIS = 1, ID_CST_COFINS = 1"));
        executar(QStringLiteral("INSERT INTO CAD_PRODUTOS_CODBARRAS (ID, ID_PRODUTO, COD_BARRAS) "
                                "VALUES (1, 300, '7891000100103')"));
    }

    // Writes the scale INI ([BALANCA] of Binarios/Tolv.ini under the base folder).
    void escreverBalanca(const QString& modelo, const QString& porta, int velocidade = 9600, int timeOut = 2000)
    {
        const QString caminho = core::mapProgramPath(QStringLiteral("C:\\Tolv\\Binarios\\Tolv.ini"));
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[BALANCA]\nModelo=%1\nPorta=%2\nTimeOut=%3\nBaudrate=%4\n")
                    .arg(modelo, porta)
                    .arg(timeOut)
                    .arg(velocidade)
                    .toUtf8());
    }

    // The sale's items as "ITEM|REFERENCIA|QUANTIDADE|VLR_UNIT".
    QStringList itens(int venda)
    {
        return linhas(QStringLiteral("SELECT VI.ITEM, P.REFERENCIA, VI.QUANTIDADE, VI.VLR_UNIT FROM VENDAS_ITENS VI "
                                     "JOIN CAD_PRODUTOS P ON P.CODIGO = VI.ID_PRODUTO WHERE VI.CODIGO = :P0 "
                                     "ORDER BY VI.ITEM"),
                      {venda});
    }

    int movimentos() { return valor(QStringLiteral("SELECT COUNT(*) FROM MOV_ESTOQUE")).toInt(); }

    QString saldo(int produto)
    {
        return valor(QStringLiteral("SELECT ESTOQUESALDO FROM CAD_PRODUTOS WHERE CODIGO = :P0"), {produto});
    }

    void estoqueNegativo(bool permitido)
    {
        executar(QStringLiteral("UPDATE CONFIG_EMPRESAS SET CONF_ESTOQUENEGATIVO = :P0 WHERE EMPRESA = 1"),
                 {permitido ? QStringLiteral("SIM") : QStringLiteral("NAO")});
        recarregarEmpresa();
    }
};

} // namespace tolv::test
