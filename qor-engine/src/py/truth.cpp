// Truth of every kind; the kinds whose payload a layer owns ask that layer's glue.
#include "py/mpf.h"
#include "py/symbolic.h"
#include "pycore/value.h"

bool py_truthy(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None:
      return false;
    case ValueKind::Bool:
      return v.as_bool();
    case ValueKind::Int:
      return v.as_int() != 0;
    case ValueKind::BigInt:
      // py_int_from_big stores every value that fits a long as Int, so a BigInt is never zero.
      return true;
    case ValueKind::Float:
      // NaN is truthy, since NaN != 0.0 holds; -0.0 is falsy.
      return v.as_float() != 0.0;
    case ValueKind::Complex:
      return v.real() != 0.0 || v.imag() != 0.0;
    case ValueKind::Fraction:
      return sgn(v.fraction()) != 0;
    case ValueKind::Str:
      return !v.str().empty();
    case ValueKind::List: {
      // The read borrow is held while the size is read.
      BorrowRead r(v.list().borrow);
      return !v.list().items.empty();
    }
    case ValueKind::Dict: {
      BorrowRead r(v.dict().borrow);
      return !v.dict().pairs.empty();
    }
    case ValueKind::Set: {
      BorrowRead r(v.set().borrow);
      return !v.set().items.empty();
    }
    case ValueKind::Tuple:
      return !v.tuple().items.empty();
    case ValueKind::Function:
    case ValueKind::Pattern:
    case ValueKind::Match:
      return true;
    case ValueKind::Expr:
    case ValueKind::Poly:
      return sym_truthy(v);
    case ValueKind::Mpf:
      return mpf_truthy(v);
  }
  // Reached only for a kind value outside the enumerators listed above.
  return true;
}
