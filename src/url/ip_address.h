#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parvane::url {

// The IPv4 parser of the URL Standard, with its decimal, octal ("0" prefix) and hexadecimal
// ("0x" prefix) parts and the shorter forms in which the last part fills the remaining bytes.
std::optional<std::uint32_t> parseIpv4(std::string_view input);

// Whether the last label of a domain is a number, which makes the whole host an IPv4 address.
bool endsInANumber(std::string_view input);

std::optional<std::array<std::uint16_t, 8>> parseIpv6(std::string_view input);

std::string serializeIpv4(std::uint32_t address);
// The address without its brackets, with the first longest run of two or more zero pieces
// written as "::".
std::string serializeIpv6(const std::array<std::uint16_t, 8>& address);

}  // namespace parvane::url
