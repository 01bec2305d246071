// The navigation-tree numbers of the reference books the windows of this library open.
#pragma once

namespace book_numbers {

inline constexpr int Org = 6001;
inline constexpr int Pdr = 6002;
inline constexpr int Mol = 6003;
inline constexpr int Post = 6023;
inline constexpr int People = 6038;
inline constexpr int Employes = 6039;

} // namespace book_numbers
