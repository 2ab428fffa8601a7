#pragma once
// Errors of the XML node layer. A direct descendant of the program's base error, not of the
// fiscal chain's exception: the node layer knows nothing of fiscal documents.
#include "platform/core/Errors.h"

namespace tolv::xml {

class EFiscalXmlException : public tolv::core::Error
{
public:
    explicit EFiscalXmlException(const QString& message);
    ~EFiscalXmlException() override;
};

// The layer's fixed messages.
namespace mensagens {
inline constexpr const char* DocumentoNulo = "XmlDocument não pode ser nulo.";
inline constexpr const char* NoNulo = "XmlNode não pode ser nulo.";
inline constexpr const char* NomeNoVazio = "O nome do nó não pode ser vazio.";
inline constexpr const char* ErroAtributo = "Erro ao adicionar atributo";
inline constexpr const char* NamespaceVazio = "Erro Namespace não pode ser vazio ou nulo";
inline constexpr const char* ErroNamespace = "Erro ao adicionar namespace";
inline constexpr const char* NomeAtributoVazio = "O nome do atributo não pode ser vazio.";
inline constexpr const char* ItemForaDaLista = "Item não se encontra na lista.";
inline constexpr const char* BibliotecaIndisponivel = "Não foi possível carregar a biblioteca LibXml2.";
} // namespace mensagens

} // namespace tolv::xml
