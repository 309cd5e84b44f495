#pragma once

#include <cstdint>
#include <string_view>

#include "css/values/component_values.h"

namespace parvane::css::values {

// The kind of quantity a numeric token or math function stands for.
enum class NumericKind : std::uint8_t {
  Number,
  Length,
  Angle,
  Time,
  Frequency,
  Resolution,
  Flex,
  Percentage,
  Invalid,
};

// The kind of a dimension's unit, ASCII case-insensitively; Invalid for an unknown unit.
NumericKind unitKind(std::string_view unit);

// A math function's result: its kind, and whether a percentage takes part that is resolved
// against that kind (calc(100% - 10px) is a length with a percentage).
struct MathType {
  NumericKind kind = NumericKind::Invalid;
  bool withPercentage = false;
  // The kind's exponent: calc(1px * 2px / 1px) is a length, calc(10px / 5px) a number. Only a
  // power of 1 is a value of the kind.
  std::int8_t power = 1;
};

// Whether the function token at `index` is a math function (calc(), min(), clamp(), sin(), ...).
bool isMathFunction(const ComponentValues& values, std::uint32_t index);

// The type of the math function at `index`, Invalid when its arguments do not read as one.
MathType mathFunctionType(const ComponentValues& values, std::uint32_t index);

}  // namespace parvane::css::values
