// The navigation-tree numbers of the books the finance desk's windows open.
#pragma once

namespace fin_desk_books {
constexpr int Org = 6001;
constexpr int Currency = 6009;
constexpr int ProcessIn = 6032;
constexpr int Mol = 6039;
constexpr int PriceList = 6040;
constexpr int BankAcc = 6046;
constexpr int Ediz = 7011;
constexpr int PrimaryDocArticle = 12001;
constexpr int WireBalanceArticle = 12002;
constexpr int Contract = 12003;
constexpr int FinArticle = 12015;
constexpr int WireNsi = 1249;
} // namespace fin_desk_books
