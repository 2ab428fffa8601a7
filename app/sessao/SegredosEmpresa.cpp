#include "app/sessao/SegredosEmpresa.h"

#include "app/configuracao/Criptografia.h"
#include "app/sessao/DadosEmpresa.h"
#include "platform/core/Errors.h"

namespace tolv::app {

namespace {

QString Abrir(const QString& AGuardado, const QString& ANome)
{
    if (AGuardado.trimmed().isEmpty())
        return {};
    try {
        return TCriptografia::Descriptografar(AGuardado);
    } catch (const core::Error& erro) {
        throw core::ConversionError(
            QStringLiteral("%1 gravado nas Configurações da Empresa não pôde ser lido: %2")
                .arg(ANome, QString::fromUtf8(erro.what())));
    }
}

} // namespace

TSegredosEmpresa TSegredosEmpresa::Ler(const TDadosEmpresa& AEmpresa)
{
    TSegredosEmpresa segredos;
    segredos.SenhaCertificado = Abrir(AEmpresa.NFE_CERTIFICADO_SENHA, QStringLiteral("A senha do certificado digital"));
    segredos.CSC = Abrir(AEmpresa.NFCE_CSC, QStringLiteral("O Token CSC da NFC-e"));
    return segredos;
}

} // namespace tolv::app
