// functionTable: the standard mathematical functions of the same names,
// sorted by name for binary search.
#include "utils/exp/exp_functions.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using Fn1 = double (*)(double);
using Fn2 = double (*)(double, double);

// Taking F as a template argument gives each function its own plain handler with the signature the
// table needs. The count is checked before args is indexed.
template <Fn1 F>
std::optional<double> one(std::span<const double> args) {
  if (args.size() != 1) return std::nullopt;
  return F(args[0]);
}

template <Fn2 F>
std::optional<double> two(std::span<const double> args) {
  if (args.size() != 2) return std::nullopt;
  return F(args[0], args[1]);
}

// The <cmath> names are overloaded; these pin the double versions.
double m_acos(double x) { return std::acos(x); }
double m_asin(double x) { return std::asin(x); }
double m_atan(double x) { return std::atan(x); }
// The arguments pass in the order written: y first, then x.
double m_atan2(double y, double x) { return std::atan2(y, x); }
double m_cos(double x) { return std::cos(x); }
double m_cosh(double x) { return std::cosh(x); }
double m_exp(double x) { return std::exp(x); }
double m_fabs(double x) { return std::fabs(x); }
// A zero divisor gives NaN here, not the "/" operator's diagnosis; exp_cmd_line then refuses the
// result if it is still not finite.
double m_fmod(double x, double y) { return std::fmod(x, y); }
// Zero gives minus infinity and a negative number NaN, neither diagnosed here.
double m_log(double x) { return std::log(x); }
double m_log10(double x) { return std::log10(x); }
double m_sin(double x) { return std::sin(x); }
double m_sinh(double x) { return std::sinh(x); }
double m_sqrt(double x) { return std::sqrt(x); }
double m_tan(double x) { return std::tan(x); }
double m_tanh(double x) { return std::tanh(x); }

// A new entry must go in at its sorted place, wrapped by one or two according to its argument
// count.
constexpr std::array<ExpFunction, 16> functionTable{{
    {"acos", one<m_acos>},
    {"asin", one<m_asin>},
    {"atan", one<m_atan>},
    {"atan2", two<m_atan2>},
    {"cos", one<m_cos>},
    {"cosh", one<m_cosh>},
    {"exp", one<m_exp>},
    {"fabs", one<m_fabs>},
    {"fmod", two<m_fmod>},
    {"log", one<m_log>},
    {"log10", one<m_log10>},
    {"sin", one<m_sin>},
    {"sinh", one<m_sinh>},
    {"sqrt", one<m_sqrt>},
    {"tan", one<m_tan>},
    {"tanh", one<m_tanh>},
}};

constexpr bool by_name(const ExpFunction& a, const ExpFunction& b) { return a.name < b.name; }
// An entry out of order would be missed by the binary search, so it stops the build instead.
static_assert(std::is_sorted(functionTable.begin(), functionTable.end(), by_name));

}  // namespace

const ExpFunction* exp_find_function(std::string_view name) {
  // The probe's null handler is never called, as only names are compared. The search gives the
  // first name not less than the wanted one ("b" lands on "cos"), hence the equality test.
  auto it = std::lower_bound(functionTable.begin(), functionTable.end(), ExpFunction{name, nullptr}, by_name);
  return it != functionTable.end() && it->name == name ? &*it : nullptr;
}
