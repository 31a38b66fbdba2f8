/*
 * Holds the constant table that turns a style index into font height, width, face, colour,
 * alignment and weight. Callers pick a style by its position, so inserting or reordering rows
 * would restyle all text drawn with a later index. The initialiser lists 30 rows for an array of
 * 50, and the remaining entries stay empty, with no face and height 0.
 */
#include "ui/text_styles.h"

namespace {

// Colours keep red in the lowest byte: 0x0000FF is pure red, and 0xFF0000 would be blue.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;
// Slightly darker than kRed, 238 of 255 in the red byte; only style 22 uses it.
constexpr uint32_t kDarkRed = 0x0000EE;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kGrey = 0x999999;

// The table test accepts only these four alignment values, so a new one has to be added there as
// well.
constexpr uint32_t kLeftBottom = 8;
constexpr uint32_t kCentre = 6;
constexpr uint32_t kRightTop = 2;
constexpr uint32_t kLeftTop = 0;

}  // namespace

// height, width, face, colour, alignment, weight
const TextStyle g_TextStyles[kTextStyleCapacity] = {
    {20, 8, u"Arial", kBlack, kLeftBottom, 549},   // 0
    {20, 10, u"Arial", kBlack, kCentre, 800},      // 1
    {40, 15, u"Arial", kBlack, kCentre, 400},      // 2
    {20, 8, u"Arial", kWhite, kCentre, 350},       // 3
    {20, 8, u"Arial", kBlack, kCentre, 350},       // 4
    {20, 8, u"Arial", kWhite, kCentre, 350},       // 5
    {16, 6, u"Arial", kWhite, kCentre, 350},       // 6
    {16, 6, u"Arial", kBlack, kCentre, 350},       // 7
    {28, 15, u"Arial", kBlack, kCentre, 800},      // 8
    {20, 8, u"Arial", kBlack, kCentre, 600},       // 9
    {18, 8, u"Arial", kBlack, kCentre, 500},       // 10
    {23, 11, u"Arial", kRed, kCentre, 600},        // 11
    {16, 6, u"Arial", kBlack, kCentre, 400},       // 12
    {16, 6, u"Arial", kWhite, kCentre, 450},       // 13
    {16, 6, u"Arial", kBlack, kLeftTop, 450},      // 14
    {16, 6, u"Arial", kBlack, kLeftTop, 450},      // 15
    {35, 12, u"Arial", kBlack, kCentre, 400},      // 16
    {20, 8, u"Arial", kBlack, kCentre, 800},       // 17
    {20, 10, u"Arial", kWhite, kRightTop, 800},    // 18
    {20, 10, u"Arial", kWhite, kCentre, 800},      // 19
    {20, 10, u"Arial", kBlack, kRightTop, 800},    // 20
    {16, 6, u"Arial", kWhite, kCentre, 800},       // 21
    {20, 8, u"Arial", kDarkRed, kLeftBottom, 550}, // 22
    {28, 15, u"Arial", kGreen, kCentre, 800},      // 23
    {20, 9, u"Arial", kBlack, kCentre, 800},       // 24
    {18, 8, u"Arial", kGreen, kCentre, 500},       // 25
    {18, 8, u"Arial", kRed, kCentre, 500},         // 26
    {20, 10, u"Arial", kGrey, kCentre, 800},       // 27
    {20, 10, u"Arial", kGrey, kRightTop, 800},     // 28
    {25, 10, u"Arial", kGrey, kCentre, 800},       // 29
};
