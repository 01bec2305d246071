// The cash-order and account-transfer export procedures of the ticket office. GUI-free.
#pragma once
