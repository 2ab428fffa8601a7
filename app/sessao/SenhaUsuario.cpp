/*
 * Hashing and checking both pass the typed text through one normalisation, so "abc1" and " ABC1 "
 * are the same password.
 */
#include "app/sessao/SenhaUsuario.h"

#include "platform/crypto/PasswordHash.h"

namespace tolv::app {

QString TSenhaUsuario::Normalizar(const QString& ASenha)
{
    // Only the outer blanks go: " ab c " becomes "AB C".
    return ASenha.trimmed().toUpper();
}

QString TSenhaUsuario::Resumo(const QString& ASenha, int AIteracoes)
{
    return AIteracoes < 1 ? crypto::hashPassword(Normalizar(ASenha))
                          : crypto::hashPassword(Normalizar(ASenha), AIteracoes);
}

bool TSenhaUsuario::Confere(const QString& ASenha, const QString& AResumo)
{
    return crypto::verifyPassword(Normalizar(ASenha), AResumo);
}

} // namespace tolv::app
