// What a reply shows, by the kind of request it answers, built from the panels' reads: each kind's steps
// take bytes at fixed places of the reply, check included, and set one control each.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class Rule {
    Temperature,  // two bytes, signed tenths; -2048 shows "错误"
    Offset,       // two bytes, signed tenths
    Decimal,      // two bytes, unsigned, in decimal
    WordCode,     // two bytes, the entry to select
    ByteCode,     // one byte, the entry to select
    ResetEcho,    // two bytes that must equal the reset code; no control
};

struct DecodeStep {
    std::string control;
    Rule rule;
    std::size_t byte;  // the first byte taken (the high one of two)
};

// How many bytes the rule takes from `byte` on.
std::size_t BytesTaken(Rule rule);

// The steps of a kind, in order; empty for a kind whose replies are only logged.
const std::vector<DecodeStep>& DecodeSteps(std::int32_t kind);
