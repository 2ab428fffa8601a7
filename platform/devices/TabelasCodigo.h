#pragma once
// The code-page tables themselves (TabelasCodigo.cpp); PaginaCodigo.h is the interface.
namespace tolv::devices::detail {

extern const char16_t kCp437[128];
extern const char16_t kCp850[128];
extern const char16_t kCp852[128];
extern const char16_t kCp860[128];
extern const char16_t kCp1250[128];
extern const char16_t kCp1252[128];

} // namespace tolv::devices::detail
