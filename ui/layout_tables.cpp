#include "ui/layout_tables.h"

const ControlRect g_ControlRects[200] = {
    {0, 0, 0, 0},  // 0
    {502, 42, 642, 70},  // 1 toolbar button 1 (Save)
    {691, 42, 830, 69},  // 2 toolbar button 2 (Import)
    {876, 42, 1011, 69},  // 3 toolbar button 3 (Export)
    {1062, 42, 1200, 69},  // 4 toolbar button 4 (firmware web page)
    {82, 171, 942, 239},  // 5 preset strip
    {83, 265, 930, 314},  // 6 module panel header bar
    {434, 266, 695, 290},  // 7 model selector (12)
    {209, 120, 333, 156},  // 8 page tab SYSTEM (5)
    {459, 119, 579, 155},  // 9 page tab CTRL (6)
    {584, 120, 702, 155},  // 10 page tab GLOBAL EQ (7)
    {709, 120, 829, 155},  // 11 page tab EXP (8)
    {0, 0, 0, 0},  // 12
    {83, 294, 104, 311},  // 13 left page arrow (13)
    {931, 294, 952, 311},  // 14 right page arrow (14)
    {20, 530, 950, 740},  // 15 chain area
    {990, 170, 1182, 629},  // 16 preset list (11)
    {1181, 184, 1204, 596},  // 17 preset list scrollbar (33)
    {0, 0, 0, 0},  // 18
    {0, 0, 0, 0},  // 19
    {0, 0, 0, 0},  // 20
    {0, 0, 0, 0},  // 21
    {0, 0, 0, 0},  // 22
    {208, 330, 424, 355},  // 23 CAB Mic1 list button (52)
    {208, 440, 424, 465},  // 24 CAB Mic2 list button (53)
    {0, 0, 0, 0},  // 25
    {342, 166, 726, 453},  // 26 EXP page area
    {296, 20, 815, 720},  // 27 EXP FUNCTION sub-page area
    {50, 160, 1101, 740},  // 28 EXP MERGE sub-page area
    {0, 0, 0, 0},  // 29
    {260, 19, 778, 755},  // 30 SYSTEM and CTRL page panel
    {208, 336, 424, 360},  // 31 SYNTH waveform list button (100)
    {609, 336, 832, 360},  // 32 SYNTH mode list button (101)
    {208, 482, 424, 507},  // 33 SYNTH filter list button (102)
    {609, 332, 826, 356},  // 34 AMP tube list button (103)
    {215, 477, 426, 500},  // 35 AMP mode list button (104)
    {430, 326, 654, 349},  // 36 DELAY list button 105
    {608, 363, 832, 386},  // 37 DELAY list button 106
    {205, 434, 430, 458},  // 38 DELAY list button 107
    {608, 367, 832, 391},  // 39 DELAY list button 108
    {611, 370, 835, 394},  // 40 DELAY list button 109
    {84, 119, 205, 156},  // 41 FX LOOP button (110)
    {0, 0, 0, 0},  // 42
    {124, 267, 341, 291},  // 43 TONE CAP learning-mode list button (112)
    {206, 476, 421, 501},  // 44 WAH list button 113
    {206, 476, 421, 501},  // 45 WAH list button 114
    {428, 441, 645, 465},  // 46 FX A list button 115
    {428, 441, 645, 465},  // 47 FX A list button 116
    {208, 472, 424, 495},  // 48 FX A list button 117
    {208, 472, 424, 495},  // 49 FX A list button 118
    {608, 398, 824, 422},  // 50 FX A list button 119
    {428, 441, 645, 465},  // 51 FX B list button 120
    {428, 441, 645, 465},  // 52 FX B list button 121
    {208, 472, 424, 495},  // 53 FX B list button 122
    {208, 472, 424, 495},  // 54 FX B list button 123
    {608, 398, 824, 422},  // 55 FX B list button 124
    {430, 441, 653, 465},  // 56 VOL list button 125
    {614, 332, 837, 354},  // 57 REVERB list button 126
    {614, 403, 837, 427},  // 58 REVERB list button 127
    {614, 332, 837, 354},  // 59 REVERB list button 128
    {614, 403, 827, 439},  // 60 REVERB list button 129
    {614, 332, 837, 354},  // 61 REVERB list button 130
    {614, 403, 827, 439},  // 62 REVERB list button 131
    {613, 476, 837, 502},  // 63 REVERB list button 132, 2032
    {428, 370, 652, 395},  // 64 REVERB list button 133
    {612, 476, 835, 500},  // 65 REVERB list button 134
    {428, 370, 652, 395},  // 66 REVERB list button 135, 2034; 2031 at +38
    {615, 333, 837, 357},  // 67 REVERB list button 136
    {615, 404, 837, 428},  // 68 REVERB list button 137
    {611, 370, 834, 396},  // 69 REVERB list button 138
    {611, 442, 834, 468},  // 70 REVERB list button 139
    {611, 403, 834, 427},  // 71 REVERB list button 140
    {611, 476, 834, 500},  // 72 REVERB list button 141
    {611, 442, 834, 464},  // 73 REVERB list button 142
    {426, 339, 650, 365},  // 74 REVERB list button 143, 2033
    {611, 369, 834, 394},  // 75 REVERB list button 144
    {610, 441, 833, 464},  // 76 REVERB list button 145, 2028..2030
    {610, 477, 833, 502},  // 77 REVERB list button 146
    {428, 371, 651, 394},  // 78 REVERB list button 147
    {260, 88, 711, 622},  // 79 GLOBAL EQ page panel
    {889, 128, 941, 147},  // 80 tempo value (10)
    {0, 0, 0, 0},  // 81
    {0, 0, 0, 0},  // 82
    {0, 0, 0, 0},  // 83
    {0, 0, 0, 0},  // 84
    {0, 0, 0, 0},  // 85
    {432, 442, 647, 467},  // 86 FX LOOP loop-mode list button (321)
    {0, 0, 0, 0},  // 87
    {421, 334, 638, 358},  // 88 CAB points list button (323), built-in cabinets
    {334, 120, 454, 155},  // 89 page tab MIDI (349)
    {0, 0, 0, 0},  // 90
    {110, 563, 220, 600},  // 91 MERGE module button COMP (352)
    {246, 563, 353, 600},  // 92 MERGE module button WAH (353)
    {383, 563, 493, 600},  // 93 MERGE module button FX A (354)
    {520, 563, 635, 600},  // 94 MERGE module button DS/OD (355)
    {656, 563, 766, 600},  // 95 MERGE module button AMP (356)
    {793, 563, 903, 600},  // 96 MERGE module button CAB (357)
    {930, 563, 1040, 600},  // 97 MERGE module button NS (358)
    {110, 617, 220, 653},  // 98 MERGE module button TONE CAP (359)
    {246, 617, 353, 653},  // 99 MERGE module button EQ (360)
    {383, 617, 493, 653},  // 100 MERGE module button FX B (361)
    {520, 617, 635, 653},  // 101 MERGE module button DELAY (362)
    {656, 617, 766, 653},  // 102 MERGE module button REVERB (363)
    {793, 617, 903, 653},  // 103 MERGE module button FX LOOP (364)
    {333, 281, 433, 311},  // 104 MERGE store button 365
    {461, 281, 561, 311},  // 105 MERGE store button 366
    {588, 281, 689, 311},  // 106 MERGE store button 367
    {715, 281, 816, 311},  // 107 MERGE store button 368
    {170, 248, 190, 269},  // 108 MERGE left page arrow (369)
    {960, 248, 980, 269},  // 109 MERGE right page arrow (370)
    {506, 215, 725, 237},  // 110 MERGE model-name line
    {610, 442, 833, 466},  // 111 REVERB list button 399
    {187, 120, 293, 156},  // 112 page tab LOOPER (371)
    {207, 475, 430, 499},  // 113 DELAY list button 372
    {207, 475, 430, 499},  // 114 DELAY list button 373
    {613, 331, 836, 355},  // 115 DELAY list buttons 374, 2021, 2022, 2024
    {207, 475, 430, 499},  // 116 DELAY list button 375
    {611, 367, 834, 392},  // 117 DELAY list buttons 376, 2023, 2027; 2025, 2026 at +36
    {611, 367, 834, 392},  // 118 DELAY list button 377
    {611, 367, 834, 392},  // 119 DELAY list button 378
    {431, 398, 655, 422},  // 120 DELAY list button 379
    {609, 442, 832, 466},  // 121 DELAY list button 380
    {608, 332, 831, 356},  // 122 DELAY list button 381
    {612, 367, 836, 390},  // 123 DELAY list button 382
    {611, 441, 834, 464},  // 124 DELAY list button 383
    {611, 439, 834, 465},  // 125 DELAY list button 384
    {611, 444, 834, 469},  // 126 DELAY list button 385
    {0, 0, 0, 0},  // 127
    {423, 223, 533, 261},  // 128 LOOPER control 686
    {565, 223, 676, 261},  // 129 LOOPER control 687
    {514, 296, 590, 318},  // 130 LOOPER control 688
    {342, 166, 761, 531},  // 131 MIDI page panel
    {423, 221, 533, 259},  // 132 MIDI tab 690
    {566, 221, 677, 259},  // 133 MIDI tab 689
    {514, 495, 590, 517},  // 134 MIDI close button (691)
    {517, 328, 712, 351},  // 135 MIDI channel field (692)
    {391, 418, 548, 456},  // 136 MIDI table button 693
    {561, 418, 719, 455},  // 137 MIDI table button 694
    {517, 369, 534, 385},  // 138 MIDI radio 695
    {630, 369, 647, 385},  // 139 MIDI radio 696
    {0, 0, 0, 0},  // 140
    {0, 0, 0, 0},  // 141
    {342, 166, 761, 579},  // 142 MIDI table view panel
    {514, 541, 590, 562},  // 143 MIDI table view close button (699)
    {356, 238, 745, 525},  // 144 MIDI table area
    {744, 238, 751, 525},  // 145 MIDI table scrollbar track
    {611, 367, 834, 392},  // 146 DELAY list button 390
    {429, 475, 646, 499},  // 147 CAB points list button (323), user cabinets
    {240, 18, 801, 376},  // 148 SYSTEM colour sub-view panel
    {0, 0, 0, 0},  // 149
    {0, 0, 0, 0},  // 150
    {426, 217, 480, 242},  // 151 SYSTEM colour field 2001
    {552, 217, 605, 242},  // 152 SYSTEM colour field 2002
    {677, 217, 731, 242},  // 153 SYSTEM colour field 2003
    {0, 0, 0, 0},  // 154
    {309, 178, 363, 203},  // 155 SYSTEM colour field 2005
    {309, 265, 363, 290},  // 156 SYSTEM colour field 2006
    {308, 178, 361, 202},  // 157 SYSTEM colour field 2007
    {493, 178, 547, 202},  // 158 SYSTEM colour field 2008
    {681, 178, 734, 202},  // 159 SYSTEM colour field 2009
    {0, 0, 0, 0},  // 160
    {308, 265, 361, 289},  // 161 SYSTEM colour field 2011
    {493, 265, 547, 289},  // 162 SYSTEM colour field 2012
    {681, 265, 734, 289},  // 163 SYSTEM colour field 2013
    {0, 0, 0, 0},  // 164
    {407, 319, 500, 344},  // 165 TONE CAP overlay 2035 button 2039
    {582, 319, 675, 344},  // 166 TONE CAP overlay 2035 button 2040
    {494, 229, 709, 253},  // 167 TONE CAP overlay 2036 slot field (2041)
    {497, 319, 589, 345},  // 168 TONE CAP overlay 2036 button 2042
    {407, 319, 500, 344},  // 169 TONE CAP overlay 2037 button 2043
    {582, 319, 675, 344},  // 170 TONE CAP overlay 2037 button 2044
    {260, 40, 778, 739},  // 171 CTRL page panel
    {0, 0, 0, 0},  // 172
    {0, 0, 0, 0},  // 173
    {0, 0, 0, 0},  // 174
    {0, 0, 0, 0},  // 175
    {0, 0, 0, 0},  // 176
    {0, 0, 0, 0},  // 177
    {0, 0, 0, 0},  // 178
    {0, 0, 0, 0},  // 179
    {0, 0, 0, 0},  // 180
    {0, 0, 0, 0},  // 181
    {0, 0, 0, 0},  // 182
    {0, 0, 0, 0},  // 183
    {0, 0, 0, 0},  // 184
    {0, 0, 0, 0},  // 185
    {0, 0, 0, 0},  // 186
    {0, 0, 0, 0},  // 187
    {0, 0, 0, 0},  // 188
    {0, 0, 0, 0},  // 189
    {0, 0, 0, 0},  // 190
    {0, 0, 0, 0},  // 191
    {0, 0, 0, 0},  // 192
    {0, 0, 0, 0},  // 193
    {0, 0, 0, 0},  // 194
    {0, 0, 0, 0},  // 195
    {0, 0, 0, 0},  // 196
    {0, 0, 0, 0},  // 197
    {0, 0, 0, 0},  // 198
    {0, 0, 0, 0},  // 199
};

const LayoutRect g_ButtonRects[60] = {
    {140, 539, 229, 633},  // 0 chain block, position 0
    {269, 539, 358, 633},  // 1 chain block, position 1
    {398, 539, 487, 633},  // 2 chain block, position 2
    {527, 539, 616, 633},  // 3 chain block, position 3
    {656, 539, 745, 633},  // 4 chain block, position 4
    {785, 539, 874, 633},  // 5 chain block, position 5
    {732, 648, 821, 742},  // 6 chain block, position 6
    {603, 648, 692, 742},  // 7 chain block, position 7
    {474, 648, 563, 742},  // 8 chain block, position 8
    {345, 648, 434, 742},  // 9 chain block, position 9
    {216, 648, 305, 742},  // 10 chain block, position 10
    {87, 648, 176, 742},  // 11 chain block, position 11
    {-285, 339, -196, 433},  // 12 chain block, position 12
    {-164, 339, -75, 433},  // 13 chain block, position 13
    {208, 341, 408, 353},  // 14 slider 0: panel left column
    {208, 375, 408, 387},  // 15 slider 1: panel left column
    {208, 411, 408, 423},  // 16 slider 2: panel left column
    {208, 447, 408, 459},  // 17 slider 3: panel left column
    {208, 483, 408, 495},  // 18 slider 4: panel left column
    {610, 341, 810, 353},  // 19 slider 5: panel right column
    {610, 375, 810, 387},  // 20 slider 6: panel right column
    {610, 411, 810, 423},  // 21 slider 7: panel right column
    {610, 447, 810, 459},  // 22 slider 8: panel right column
    {610, 483, 810, 495},  // 23 slider 9: panel right column
    {430, 339, 630, 351},  // 24 slider 10: panel middle column
    {430, 375, 630, 387},  // 25 slider 11: panel middle column
    {430, 411, 630, 423},  // 26 slider 12: panel middle column
    {430, 447, 630, 459},  // 27 slider 13: panel middle column
    {430, 483, 630, 495},  // 28 slider 14: panel middle column
    {775, 94, 885, 106},  // 29 slider 15: not used by a panel
    {208, 341, 408, 353},  // 30 slider 16: MERGE left column
    {208, 375, 408, 387},  // 31 slider 17: MERGE left column
    {208, 411, 408, 423},  // 32 slider 18: MERGE left column
    {208, 447, 408, 459},  // 33 slider 19: MERGE left column
    {208, 483, 408, 495},  // 34 slider 20: MERGE left column
    {740, 341, 940, 353},  // 35 slider 21: MERGE right column
    {740, 375, 940, 387},  // 36 slider 22: MERGE right column
    {740, 411, 940, 423},  // 37 slider 23: MERGE right column
    {740, 447, 940, 459},  // 38 slider 24: MERGE right column
    {740, 483, 940, 495},  // 39 slider 25: MERGE right column
    {430, 339, 630, 351},  // 40 slider 26: MERGE middle column
    {430, 375, 630, 387},  // 41 slider 27: MERGE middle column
    {430, 411, 630, 423},  // 42 slider 28: MERGE middle column
    {430, 447, 630, 459},  // 43 slider 29: MERGE middle column
    {430, 483, 630, 495},  // 44 slider 30: MERGE middle column
    {435, 85, 635, 97},  // 45 slider 31: SYSTEM page
    {435, 224, 635, 236},  // 46 slider 32: SYSTEM page
    {435, 298, 635, 310},  // 47 slider 33: SYSTEM page
    {435, 488, 635, 500},  // 48 slider 34: SYSTEM page
    {435, 523, 635, 535},  // 49 slider 35: SYSTEM page
    {435, 563, 635, 575},  // 50 slider 36: SYSTEM page
    {401, 249, 601, 261},  // 51 slider 37: GLOBAL EQ page
    {401, 281, 601, 293},  // 52 slider 38: GLOBAL EQ page
    {401, 327, 601, 339},  // 53 slider 39: GLOBAL EQ page
    {401, 363, 601, 375},  // 54 slider 40: GLOBAL EQ page
    {401, 407, 601, 419},  // 55 slider 41: GLOBAL EQ page
    {401, 444, 601, 456},  // 56 slider 42: GLOBAL EQ page
    {401, 488, 601, 500},  // 57 slider 43: GLOBAL EQ page
    {401, 522, 601, 534},  // 58 slider 44: GLOBAL EQ page
    {875, 94, 985, 106},  // 59 slider 45: not used by a page
};

const LayoutRect g_ChainGapRects[37] = {
    {70, 539, 134, 633},  // 0 chain gap 0
    {235, 539, 263, 633},  // 1 chain gap 1
    {364, 539, 392, 633},  // 2 chain gap 2
    {493, 539, 521, 633},  // 3 chain gap 3
    {622, 539, 650, 633},  // 4 chain gap 4
    {751, 539, 779, 633},  // 5 chain gap 5
    {827, 648, 855, 742},  // 6 chain gap 6
    {698, 648, 722, 742},  // 7 chain gap 7
    {569, 648, 597, 742},  // 8 chain gap 8
    {440, 648, 468, 742},  // 9 chain gap 9
    {311, 648, 339, 742},  // 10 chain gap 10
    {182, 648, 210, 742},  // 11 chain gap 11
    {30, 646, 81, 742},  // 12 chain gap 12
    {-311, 339, -291, 433},  // 13 chain gap 13
    {-190, 339, -170, 433},  // 14 chain gap 14
    {435, 85, 635, 97},  // 15 431 level slider row
    {393, 162, 652, 186},  // 16 432 output field
    {435, 224, 635, 236},  // 17 433 output level slider row
    {436, 253, 650, 278},  // 18 434 routing field
    {435, 298, 635, 310},  // 19 435 balance slider row
    {455, 374, 470, 390},  // 20 436 byte 7 radio 1
    {589, 374, 603, 390},  // 21 437 byte 7 radio 0
    {455, 411, 470, 426},  // 22 438 byte 8 radio 1
    {589, 411, 603, 426},  // 23 439 byte 8 radio 0
    {455, 450, 470, 465},  // 24 440 byte 9 radio 1
    {589, 450, 603, 465},  // 25 441 byte 9 radio 0
    {435, 488, 635, 500},  // 26 442 slider row
    {435, 523, 635, 535},  // 27 443 slider row
    {435, 563, 635, 575},  // 28 444 slider row
    {0, 0, 0, 0},  // 29
    {481, 714, 558, 737},  // 30 446 close button
    {618, 706, 729, 744},  // 31 447 reset button
    {0, 0, 0, 0},  // 32
    {0, 0, 0, 0},  // 33
    {382, 649, 401, 666},  // 34 tempo mode radio 0 (preset)
    {581, 649, 600, 666},  // 35 tempo mode radio 1 (global)
    {308, 706, 419, 744},  // 36 2000 colour sub-view button
};

const LayoutRect g_ExpPageRects[36] = {
    {404, 219, 515, 256},  // 0 EXP1 tab (60)
    {547, 219, 658, 256},  // 1 EXP2 tab (61)
    {405, 331, 515, 367},  // 2 FUNCTION button (62)
    {548, 331, 658, 367},  // 3 MERGE button (63)
    {495, 411, 572, 432},  // 4 close button (66)
    {523, 293, 538, 308},  // 5 option 0 (64)
    {601, 293, 616, 308},  // 6 option 1 (65)
    {518, 678, 594, 701},  // 7 FUNCTION back button (69)
    {538, 699, 615, 722},  // 8 MERGE back button (68)
    {0, 0, 0, 0},  // 9
    {356, 73, 466, 109},  // 10 FUNCTION module list: COMP (71)
    {499, 73, 609, 109},  // 11 FUNCTION module list: WAH (72)
    {643, 73, 753, 109},  // 12 FUNCTION module list: FX A (73)
    {356, 123, 466, 159},  // 13 FUNCTION module list: DS/OD (74)
    {499, 123, 609, 159},  // 14 FUNCTION module list: AMP (75)
    {643, 123, 753, 159},  // 15 FUNCTION module list: CAB (76)
    {356, 173, 466, 209},  // 16 FUNCTION module list: NS (77)
    {499, 173, 609, 209},  // 17 FUNCTION module list: TONE CAP (78)
    {643, 173, 753, 209},  // 18 FUNCTION module list: EQ (79)
    {356, 223, 466, 259},  // 19 FUNCTION module list: FX B (80)
    {499, 223, 609, 259},  // 20 FUNCTION module list: DELAY (81)
    {643, 223, 753, 259},  // 21 FUNCTION module list: REVERB (82)
    {356, 274, 466, 310},  // 22 FUNCTION module list: FX LOOP (83)
    {499, 274, 609, 310},  // 23 place of VOL, covered
    {356, 420, 546, 456},  // 24 FUNCTION parameter row 0 (87)
    {563, 420, 753, 456},  // 25 FUNCTION parameter row 1 (88)
    {356, 466, 547, 502},  // 26 FUNCTION parameter row 2 (89)
    {563, 466, 753, 502},  // 27 FUNCTION parameter row 3 (90)
    {356, 512, 546, 548},  // 28 FUNCTION parameter row 4 (91)
    {563, 512, 753, 548},  // 29 FUNCTION parameter row 5 (92)
    {356, 558, 546, 594},  // 30 FUNCTION parameter row 6 (93)
    {563, 558, 753, 594},  // 31 FUNCTION parameter row 7 (94)
    {356, 604, 546, 640},  // 32 FUNCTION parameter row 8 (95)
    {563, 604, 753, 640},  // 33 FUNCTION parameter row 9 (96)
    {333, 389, 350, 402},  // 34 parameter list previous page (85)
    {762, 389, 779, 402},  // 35 parameter list next page (86)
};

const LayoutRect g_CtrlPageRects[65] = {
    {0, 0, 0, 0},  // 0
    {0, 0, 0, 0},  // 1
    {0, 0, 0, 0},  // 2
    {0, 0, 0, 0},  // 3
    {0, 0, 0, 0},  // 4
    {0, 0, 0, 0},  // 5
    {0, 0, 0, 0},  // 6
    {0, 0, 0, 0},  // 7
    {0, 0, 0, 0},  // 8
    {0, 0, 0, 0},  // 9
    {0, 0, 0, 0},  // 10
    {0, 0, 0, 0},  // 11
    {0, 0, 0, 0},  // 12
    {0, 0, 0, 0},  // 13
    {0, 0, 0, 0},  // 14
    {0, 0, 0, 0},  // 15
    {319, 93, 410, 138},  // 16 switch 0 button (400)
    {473, 93, 565, 138},  // 17 switch 1 button (401)
    {628, 93, 719, 138},  // 18 switch 2 button (402)
    {628, 93, 719, 138},  // 19 switch 3
    {319, 147, 410, 192},  // 20 switch 4 button (404)
    {473, 147, 565, 192},  // 21 switch 5 button (405)
    {628, 147, 719, 192},  // 22 switch 6 button (406)
    {628, 147, 719, 192},  // 23 switch 7
    {317, 343, 410, 369},  // 24 function 0 (408)
    {472, 343, 565, 369},  // 25 function 1 (409)
    {628, 343, 720, 369},  // 26 function 2 (410)
    {317, 384, 410, 411},  // 27 function 3 (411)
    {472, 384, 565, 411},  // 28 function 4 (412)
    {628, 384, 720, 411},  // 29 function 5 (413)
    {317, 425, 410, 451},  // 30 function 6 (414)
    {472, 425, 565, 451},  // 31 function 7 (415)
    {313, 512, 405, 538},  // 32 hover place of control 99
    {0, 0, 0, 0},  // 33
    {0, 0, 0, 0},  // 34
    {0, 0, 0, 0},  // 35
    {0, 0, 0, 0},  // 36
    {420, 553, 512, 579},  // 37 hover place of control 2016
    {0, 0, 0, 0},  // 38
    {0, 0, 0, 0},  // 39
    {0, 0, 0, 0},  // 40
    {0, 0, 0, 0},  // 41
    {0, 0, 0, 0},  // 42
    {0, 0, 0, 0},  // 43
    {0, 0, 0, 0},  // 44
    {0, 0, 0, 0},  // 45
    {0, 0, 0, 0},  // 46
    {0, 0, 0, 0},  // 47
    {481, 696, 557, 717},  // 48 close button (99)
    {291, 259, 304, 271},  // 49 source radio: preset (496)
    {290, 284, 303, 298},  // 50 source radio: global (497)
    {502, 259, 515, 274},  // 51 option radio 0 (498)
    {502, 284, 512, 298},  // 52 option radio 1 (499)
    {679, 275, 732, 299},  // 53 colour field and arrow (2016)
    {311, 513, 417, 537},  // 54 module slot 0 (416)
    {466, 513, 571, 537},  // 55 module slot 1 (417)
    {621, 513, 726, 537},  // 56 module slot 2 (418)
    {311, 553, 417, 578},  // 57 module slot 3 (419)
    {466, 553, 571, 578},  // 58 module slot 4 (420)
    {621, 553, 726, 578},  // 59 module slot 5 (421)
    {311, 593, 417, 619},  // 60 module slot 6 (422)
    {0, 0, 0, 0},  // 61
    {0, 0, 0, 0},  // 62
    {0, 0, 0, 0},  // 63
    {628, 425, 720, 451},  // 64 function 8 (2045)
};

const LayoutRect g_GlobalEqRects[4] = {
    {361, 146, 611, 169},  // 0 output field (470)
    {405, 194, 420, 210},  // 1 radio left (471)
    {507, 194, 524, 210},  // 2 radio right (472)
    {447, 581, 524, 604},  // 3 close button (473)
};

const LayoutRect g_ListRects[200] = {
    {0, 0, 0, 0},  // 0
    {434, 170, 695, 403},  // 1 list 1
    {434, 170, 695, 403},  // 2 list 2
    {434, 170, 715, 748},  // 3 list 3
    {434, 170, 715, 748},  // 4 list 4
    {434, 170, 715, 748},  // 5 list 5
    {434, 170, 715, 748},  // 6 list 6
    {434, 240, 695, 312},  // 7 list 7
    {434, 170, 715, 748},  // 8 list 8
    {434, 170, 695, 357},  // 9 list 9
    {434, 170, 715, 748},  // 10 list 10
    {434, 170, 695, 495},  // 11 list 11
    {434, 170, 695, 426},  // 12 list 12
    {0, 0, 0, 0},  // 13
    {208, 254, 425, 740},  // 14 list 14
    {208, 254, 425, 740},  // 15 list 15
    {208, 264, 425, 380},  // 16 list 16
    {608, 310, 833, 379},  // 17 list 17
    {208, 421, 425, 536},  // 18 list 18
    {609, 270, 826, 546},  // 19 list 19
    {208, 469, 426, 518},  // 20 list 20
    {430, 316, 655, 362},  // 21 list 21
    {606, 363, 832, 409},  // 22 list 22
    {207, 434, 432, 481},  // 23 list 23
    {611, 360, 835, 406},  // 24 list 24
    {610, 360, 835, 406},  // 25 list 25
    {124, 245, 341, 314},  // 26 list 26
    {205, 441, 423, 534},  // 27 list 27
    {205, 465, 423, 514},  // 28 list 28
    {428, 428, 645, 476},  // 29 list 29
    {428, 428, 645, 476},  // 30 list 30
    {206, 457, 424, 503},  // 31 list 31
    {206, 459, 424, 505},  // 32 list 32
    {607, 385, 824, 431},  // 33 list 33
    {428, 428, 645, 476},  // 34 list 34
    {428, 428, 645, 476},  // 35 list 35
    {206, 457, 424, 503},  // 36 list 36
    {206, 459, 424, 505},  // 37 list 37
    {607, 385, 824, 431},  // 38 list 38
    {430, 418, 654, 487},  // 39 list 39
    {612, 321, 838, 368},  // 40 list 40
    {612, 402, 838, 451},  // 41 list 41
    {612, 321, 838, 368},  // 42 list 42
    {612, 402, 838, 451},  // 43 list 43
    {612, 321, 838, 368},  // 44 list 44
    {612, 402, 838, 451},  // 45 list 45
    {612, 459, 837, 506},  // 46 list 46
    {427, 357, 652, 407},  // 47 list 47
    {612, 459, 836, 506},  // 48 list 48
    {427, 357, 652, 407},  // 49 list 49
    {612, 321, 838, 368},  // 50 list 50
    {612, 402, 838, 451},  // 51 list 51
    {609, 349, 833, 399},  // 52 list 52
    {609, 429, 833, 480},  // 53 list 53
    {609, 394, 834, 443},  // 54 list 54
    {609, 465, 834, 513},  // 55 list 55
    {609, 422, 834, 471},  // 56 list 56
    {426, 325, 650, 376},  // 57 list 57
    {609, 349, 834, 399},  // 58 list 58
    {608, 430, 834, 478},  // 59 list 59
    {608, 458, 834, 507},  // 60 list 60
    {427, 358, 652, 406},  // 61 list 61
    {393, 148, 652, 195},  // 62 list 62
    {434, 220, 652, 313},  // 63 list 63
    {360, 137, 611, 184},  // 64 list 64
    {431, 429, 648, 479},  // 65 list 65
    {432, 456, 647, 526},  // 66 list 66
    {421, 311, 638, 381},  // 67 list 67
    {608, 432, 834, 478},  // 68 list 68
    {207, 462, 432, 511},  // 69 list 69
    {207, 462, 432, 511},  // 70 list 70
    {613, 318, 836, 367},  // 71 list 71
    {207, 462, 432, 511},  // 72 list 72
    {611, 354, 834, 404},  // 73 list 73
    {611, 354, 834, 404},  // 74 list 74
    {609, 354, 834, 404},  // 75 list 75
    {431, 385, 655, 434},  // 76 list 76
    {606, 429, 832, 478},  // 77 list 77
    {608, 319, 832, 368},  // 78 list 78
    {612, 354, 837, 402},  // 79 list 79
    {610, 428, 835, 476},  // 80 list 80
    {610, 426, 835, 477},  // 81 list 81
    {610, 431, 835, 481},  // 82 list 82
    {517, 235, 713, 466},  // 83 lists 83 and 101 (MIDI channel)
    {611, 360, 835, 406},  // 84 list 84
    {429, 441, 646, 511},  // 85 list 85
    {426, 119, 480, 319},  // 86 list 86
    {552, 119, 605, 319},  // 87 list 87
    {677, 119, 731, 319},  // 88 list 88
    {677, 119, 731, 319},  // 89 list 89
    {309, 60, 363, 260},  // 90 list 90
    {309, 176, 363, 376},  // 91 list 91
    {308, 60, 361, 260},  // 92 list 92
    {493, 60, 548, 260},  // 93 list 93
    {681, 60, 735, 260},  // 94 list 94
    {682, 60, 736, 260},  // 95 list 95
    {308, 176, 361, 376},  // 96 list 96
    {493, 176, 548, 376},  // 97 list 97
    {681, 176, 735, 376},  // 98 list 98
    {682, 176, 736, 376},  // 99 list 99
    {679, 299, 733, 499},  // 100 list 100
    {312, 190, 417, 512},  // 101 list 102 (CTRL module slot 0)
    {467, 190, 572, 512},  // 102 list 103 (CTRL module slot 1)
    {622, 190, 727, 512},  // 103 list 104 (CTRL module slot 2)
    {312, 231, 417, 553},  // 104 list 105 (CTRL module slot 3)
    {467, 231, 572, 553},  // 105 list 106 (CTRL module slot 4)
    {622, 231, 727, 553},  // 106 list 107 (CTRL module slot 5)
    {312, 272, 417, 594},  // 107 list 108 (CTRL module slot 6)
    {0, 0, 0, 0},  // 108
    {607, 318, 832, 367},  // 109 list 109
    {607, 318, 832, 367},  // 110 list 110
    {613, 354, 837, 403},  // 111 list 111
    {607, 318, 832, 367},  // 112 list 112
    {611, 390, 835, 440},  // 113 list 113
    {611, 390, 835, 440},  // 114 list 114
    {607, 354, 832, 404},  // 115 list 115
    {612, 429, 837, 480},  // 116 list 116
    {612, 429, 837, 480},  // 117 list 117
    {612, 429, 837, 480},  // 118 list 118
    {427, 393, 652, 443},  // 119 list 119
    {609, 465, 834, 513},  // 120 list 120
    {426, 325, 650, 376},  // 121 list 121
    {426, 361, 650, 412},  // 122 list 122
    {421, 321, 638, 367},  // 123 list 123
    {429, 461, 646, 507},  // 124 list 124
    {494, 100, 731, 448},  // 125 list 125
    {0, 0, 0, 0},  // 126
    {0, 0, 0, 0},  // 127
    {0, 0, 0, 0},  // 128
    {0, 0, 0, 0},  // 129
    {0, 0, 0, 0},  // 130
    {0, 0, 0, 0},  // 131
    {0, 0, 0, 0},  // 132
    {0, 0, 0, 0},  // 133
    {0, 0, 0, 0},  // 134
    {0, 0, 0, 0},  // 135
    {0, 0, 0, 0},  // 136
    {0, 0, 0, 0},  // 137
    {0, 0, 0, 0},  // 138
    {0, 0, 0, 0},  // 139
    {0, 0, 0, 0},  // 140
    {0, 0, 0, 0},  // 141
    {0, 0, 0, 0},  // 142
    {0, 0, 0, 0},  // 143
    {0, 0, 0, 0},  // 144
    {0, 0, 0, 0},  // 145
    {0, 0, 0, 0},  // 146
    {0, 0, 0, 0},  // 147
    {0, 0, 0, 0},  // 148
    {0, 0, 0, 0},  // 149
    {0, 0, 0, 0},  // 150
    {0, 0, 0, 0},  // 151
    {0, 0, 0, 0},  // 152
    {0, 0, 0, 0},  // 153
    {0, 0, 0, 0},  // 154
    {0, 0, 0, 0},  // 155
    {0, 0, 0, 0},  // 156
    {0, 0, 0, 0},  // 157
    {0, 0, 0, 0},  // 158
    {0, 0, 0, 0},  // 159
    {0, 0, 0, 0},  // 160
    {0, 0, 0, 0},  // 161
    {0, 0, 0, 0},  // 162
    {0, 0, 0, 0},  // 163
    {0, 0, 0, 0},  // 164
    {0, 0, 0, 0},  // 165
    {0, 0, 0, 0},  // 166
    {0, 0, 0, 0},  // 167
    {0, 0, 0, 0},  // 168
    {0, 0, 0, 0},  // 169
    {0, 0, 0, 0},  // 170
    {0, 0, 0, 0},  // 171
    {0, 0, 0, 0},  // 172
    {0, 0, 0, 0},  // 173
    {0, 0, 0, 0},  // 174
    {0, 0, 0, 0},  // 175
    {0, 0, 0, 0},  // 176
    {0, 0, 0, 0},  // 177
    {0, 0, 0, 0},  // 178
    {0, 0, 0, 0},  // 179
    {0, 0, 0, 0},  // 180
    {0, 0, 0, 0},  // 181
    {0, 0, 0, 0},  // 182
    {0, 0, 0, 0},  // 183
    {0, 0, 0, 0},  // 184
    {0, 0, 0, 0},  // 185
    {0, 0, 0, 0},  // 186
    {0, 0, 0, 0},  // 187
    {0, 0, 0, 0},  // 188
    {0, 0, 0, 0},  // 189
    {0, 0, 0, 0},  // 190
    {0, 0, 0, 0},  // 191
    {0, 0, 0, 0},  // 192
    {0, 0, 0, 0},  // 193
    {0, 0, 0, 0},  // 194
    {0, 0, 0, 0},  // 195
    {0, 0, 0, 0},  // 196
    {0, 0, 0, 0},  // 197
    {0, 0, 0, 0},  // 198
    {0, 0, 0, 0},  // 199
};

const int32_t g_ValueLabelMargins[4] = {12, 5, 70, 18};

int ListRectRow(int list) {
  if (list < 0 || list >= kListRectCount) return -1;
  if (list == 101) return 83;
  if (list >= 102 && list <= 108) return list - 1;
  return list;
}
