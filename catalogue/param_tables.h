#pragma once

// Parameter catalogue: for every module row and model, the name of each of
// the forty parameter words of a ModuleRecord, the names an expression pedal
// can be assigned to, how many of each there are, and the default raw word of
// every parameter.
//
// Rows: row r = ModuleId - 1 for SYNTH .. REVERB (rows 0 .. 12, which for
// COMP .. REVERB equals their AssignTarget); row 13 is FX LOOP (AssignTarget
// 13); row 14 (VOL's ModuleId 15 - 1) holds nothing. Model slots 0 .. 39;
// parameter p is the word at offset 4 + 2p of the module record (for FX LOOP
// the FxLoopRecord word at offset 2 + 2p).
//
// The tables are built at compile time from one compact list per module and
// model group (param_tables.cpp), so they are complete before any code runs.
// Names are the unit's own texts, compared code unit by code unit, case
// included; "Thresdold" and "Threshold" are different names.

#include <cstdint>
#include <string_view>

constexpr int kParamRows = 15;
constexpr int kParamModelSlots = 40;
constexpr int kMaxParams = 40;

// Row of the parameter tables for a ModuleId (1 .. 15): ModuleId - 1 for
// SYNTH .. REVERB, 13 for FX LOOP; -1 for VOL and anything else.
int ParamRowOfModule(int moduleId);

// The raw tables, indexed [row][model][param]. A cell without a name holds an
// empty string (never a null pointer). Readers that take an index from
// outside use the bounded lookups below instead.
//
// g_ParamNames is writable only for the SYNTH filter captions that
// UpdateSynthFilterNames rewrites; every other cell stays as built.
extern const char16_t* (&g_ParamNames)[kParamRows][kParamModelSlots][kMaxParams];
extern const char16_t* const (&g_KnobParamNames)[kParamRows][kParamModelSlots][kMaxParams];
extern const int32_t (&g_ParamCounts)[kParamRows][kParamModelSlots];
extern const int32_t (&g_KnobParamCounts)[kParamRows][kParamModelSlots];
extern const int32_t (&g_ParamDefaults)[kParamRows][kParamModelSlots][kMaxParams];

// Bounded lookups. A row outside 0 .. 14, a model slot of 40 or more, or a
// parameter index outside 0 .. 39 gives an empty name, a count of 0 and a
// default of 0.
std::u16string_view ParamName(int row, int model, int param);
std::u16string_view KnobParamName(int row, int model, int knob);
int32_t ParamCount(int row, int model);
int32_t KnobParamCount(int row, int model);
int32_t ParamDefault(int row, int model, int param);
// The default as the u16 word a module record holds (low 16 bits).
uint16_t ParamDefaultWord(int row, int model, int param);

// Index of the first parameter (0 .. count - 1) of (row, model) named `name`,
// or -1. An empty name matches nothing.
int FindParamByName(int row, int model, std::u16string_view name);
// Index of the first entry of the assignable list of (row, model) named
// `name`, or -1. An empty name matches nothing.
int FindKnobParamByName(int row, int model, std::u16string_view name);

// The SYNTH voices' filter captions follow their mode words: entry 6 of
// row 0, model 0 reads "Fc1", "Sensitivity1" or "Rate1" while word 5
// ("Mode1") is 0, 1 or 2, and any other value leaves it as it is; entries 16
// and 26 follow words 15 and 25 the same way. The knob list keeps "Fc1",
// "Fc2" and "Fc3". `synthWords` is the forty words of the SYNTH record.
void UpdateSynthFilterNames(const uint16_t* synthWords);
