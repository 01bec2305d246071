// The navigation-tree numbers of the reference books the ticket office's windows choose from.
#pragma once

namespace ScsOfficeBooks {
constexpr int Org = 6001;
constexpr int Kassir = 6003;
constexpr int Currency = 6009;
constexpr int Validator = 6020;
constexpr int TypePay = 6037;
constexpr int Reestr = 10005;
constexpr int Tickets = 10101;
constexpr int Texts = 1000;
constexpr int Accounts = 11003;
constexpr int ServiceClass = 6027;
constexpr int Airport = 6029;
constexpr int Flight = 6031;
constexpr int Discount = 6034;
constexpr int FareBasis = 6035;
} // namespace ScsOfficeBooks
