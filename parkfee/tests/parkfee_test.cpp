// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// What a user of parkfee sees: the bytes on standard output and error, and the exit status.

#include <gtest/gtest.h>

#include <string>

#include "cases.hpp"
#include "faults.hpp"
#include "stream_faults.hpp"
#include "under_test.hpp"

namespace {

// The tables' types and the stream-fault suites, and parkfee as its answers and refusals read.
using namespace testsupport;
using namespace testsupport::under_test;

// Each test instance takes one Case from the tables instantiated below: a name, the input bytes
// and the result expected for them. The class adds nothing to gtest's fixture; TEST_P needs a type
// of its own to which several tables can be attached.
class Parkfee : public testing::TestWithParam<Case> {};

// Rows of every table instantiated for Parkfee run through this one body, so a new case is a new
// row and needs no code.
TEST_P(Parkfee, PrintsExactly) { check(program(), GetParam()); }

// Held without a newline because parkfee ends none of its answers with one: put_text writes the
// text less its NUL, and nothing follows it.
const std::string paga = "paga 3 euros";

// Both sides of each edge are here: 2 and 3, 3 and 4, 47 and 48. A value of 3 fails both `<= 2`
// and `> 3`, so it reaches the last branch and prints 960. The two extremes also show that
// read_int takes the whole 32-bit range: for a negative number its limit is 2147483648, so
// -2147483648 is still a value and not a refusal.
INSTANTIATE_TEST_SUITE_P(Thresholds, Parkfee,
                         testing::Values(Case{"TwoPays3", "0 2", answer(paga)}, Case{"ZeroPays3", "1 0", answer(paga)},
                                         Case{"NegativePays3", "5 -7", answer(paga)},
                                         Case{"SmallestIntPays3", "1 -2147483648", answer(paga)},
                                         Case{"ThreeIsOutsideTheBand", "1 3", answer("960")},
                                         Case{"BandStartsAtFour", "1 4", answer("67")},
                                         Case{"BandEndsAt47", "1 47", answer("67")},
                                         Case{"FortyEightIsOutside", "1 48", answer("960")},
                                         Case{"LargestIntIsOutside", "1 2147483647", answer("960")}),
                         case_name);

// The hours vary from one end of the 32-bit range to the other, while the expected answer follows
// from the second number alone: 10 gives 67, 2 gives the 3 euros and 3 gives 960. The hours must
// still be a readable integer, since a refusal there ends the run before the parking value is
// read.
INSTANTIATE_TEST_SUITE_P(HoursChangeNothing, Parkfee,
                         testing::Values(Case{"Hours999", "999 10", answer("67")}, Case{"Hours0", "0 10", answer("67")},
                                         Case{"HoursNegative", "-5 2", answer(paga)},
                                         Case{"HoursSmallest", "-2147483648 3", answer("960")},
                                         Case{"HoursLargest", "2147483647 10", answer("67")}),
                         case_name);

// A number ends at the first byte that is no digit, and read_int pushes that byte back. So 0x10 is
// read as 0, which pays 3 euros, while in `7x 10` the hours are 7 and the next read meets the x
// and refuses it without reaching the 10. Leading zeros keep the magnitude at 0, so no count of
// them can push a number out of range.
INSTANTIATE_TEST_SUITE_P(
    TokenRules, Parkfee,
    testing::Values(Case{"TwoLines", "1\n10\n", answer("67")},
                    Case{"EveryKindOfWhiteSpace", " \t\n\v\f\r1\r\n\v\f\t 10", answer("67")},
                    Case{"PlusSign", "+1 +4", answer("67")}, Case{"MinusZero", "1 -0", answer(paga)},
                    Case{"LeadingZeros", "0001 000000000000000000000000000047", answer("67")},
                    Case{"LeadingZerosBeforeLargestInt", "1 00000000000000002147483647", answer("960")},
                    Case{"LettersEndTheNumber", "1 10abc", answer("67")},
                    Case{"SignEndsTheNumber", "1 4-5", answer("67")},
                    // The bytes just below '0' and just above '9' end a number like any other.
                    Case{"SlashEndsTheNumber", "1 5/", answer("67")}, Case{"ColonEndsTheNumber", "1 5:", answer("67")},
                    Case{"HexIsNotRead", "1 0x10", answer(paga)},
                    Case{"HoursRunIntoLetters", "7x 10", refusal("estacionamento: nao e um numero inteiro")},
                    Case{"RestOfInputIsNotRead", "1 48 garbage 4 \xff", answer("960")},
                    Case{"MegabyteOfWhiteSpace", repeated(1 << 20, ' ') + "1 4", answer("67")},
                    Case{"MegabyteOfZeros", "1 " + repeated(1 << 20, '0') + "3", answer("960")}),
    case_name);

// The message names the first value that fails, as main stops there. Input that ends before a
// token has ended; input that ends after a sign is no integer. In 21474836470 the first ten digits
// equal the limit, so one more is taken and the magnitude passes it; from then on digits are
// dropped, and a hundred nines cannot overflow 64 bits. The NulByte literal is split so that the 4
// does not join the octal escape, and its length is given because a plain literal would end at the
// NUL.
INSTANTIATE_TEST_SUITE_P(
    BadInput, Parkfee,
    testing::Values(
        Case{"Empty", "", refusal("horas: a entrada terminou")},
        Case{"OnlyWhiteSpace", " \n\t\r\n", refusal("horas: a entrada terminou")},
        Case{"OneNumber", "5", refusal("estacionamento: a entrada terminou")},
        Case{"OneNumberAndNewline", "5\n", refusal("estacionamento: a entrada terminou")},
        Case{"Word", "abc 4", refusal("horas: nao e um numero inteiro")},
        Case{"SecondIsWord", "1 x", refusal("estacionamento: nao e um numero inteiro")},
        Case{"LoneMinusAtEnd", "1 -", refusal("estacionamento: nao e um numero inteiro")},
        Case{"SignThenSpace", "1 + 4", refusal("estacionamento: nao e um numero inteiro")},
        Case{"TwoSigns", "1 --4", refusal("estacionamento: nao e um numero inteiro")},
        Case{"Decimal", "1 .5", refusal("estacionamento: nao e um numero inteiro")},
        Case{"SlashIsNoDigit", "1 /", refusal("estacionamento: nao e um numero inteiro")},
        Case{"ColonIsNoDigit", "1 :", refusal("estacionamento: nao e um numero inteiro")},
        Case{"SlashAfterSign", "-/ 4", refusal("horas: nao e um numero inteiro")},
        Case{"NulByte",
             std::string("1 \0"
                         "4",
                         4),
             refusal("estacionamento: nao e um numero inteiro")},
        Case{"NonAsciiDigit", "1 \xd9\xa1", refusal("estacionamento: nao e um numero inteiro")},
        Case{"HoursTooLarge", "2147483648 4", refusal("horas: fora do intervalo de 32 bits")},
        Case{"JustAboveLargest", "1 2147483648", refusal("estacionamento: fora do intervalo de 32 bits")},
        Case{"JustBelowSmallest", "1 -2147483649", refusal("estacionamento: fora do intervalo de 32 bits")},
        Case{"LargestIntThenADigit", "1 21474836470", refusal("estacionamento: fora do intervalo de 32 bits")},
        Case{"SmallestIntThenADigit", "-21474836480 1", refusal("horas: fora do intervalo de 32 bits")},
        Case{"ZerosDoNotHideSize", "1 -0000002147483649", refusal("estacionamento: fora do intervalo de 32 bits")},
        Case{"ManyDigits", "1 " + std::string(100, '9'), refusal("estacionamento: fora do intervalo de 32 bits")}),
    case_name);

// The stream faults (stream_faults.hpp), on every shape of parkfee's answer.
INSTANTIATE_TEST_SUITE_P(EveryAnswer, FailingOutput, testing::Values("1 2", "1 10", "1 100"));

// The expected results follow the order in finish(). The answer waits in stdio's buffer, so a
// failed write shows at the flush. A failed close comes after the flush has delivered 67, so the
// answer is on standard output and the run is still refused. A failed read is met at the first
// value, the hours.
INSTANTIATE_TEST_SUITE_P(OnTheStandardStreams, FailingCall,
                         testing::Values(Fault{"Read", Call::read, "1 10", refusal("horas: erro de leitura")},
                                         Fault{"Write", Call::write, "1 10", not_written()},
                                         Fault{"Close", Call::close, "1 10", written_yet_refused("67", not_written())}),
                         fault_name);

// Combine pairs each answer with each room, eight tests in all. The answers are 12 and 3 bytes
// long, and either leaves the program in the flush in finish(), where a lack of room has to be
// noticed.
INSTANTIATE_TEST_SUITE_P(EveryShape, TightPipe,
                         testing::Combine(testing::Values(Case{"Paga", "1 2", answer(paga)},
                                                          Case{"NineSixty", "1 100", answer("960")}),
                                          testing::Values(Room::none, Room::one_byte, Room::one_short, Room::enough)),
                         room_name);

// Once the answer is known, nothing more is read to fail.
INSTANTIATE_TEST_SUITE_P(AfterSomeInput, FailingInput,
                         testing::Values(Case{"InsideHoras", "1", refusal("horas: erro de leitura")},
                                         Case{"BeforeEstacionamento", "1 ", refusal("estacionamento: erro de leitura")},
                                         Case{"AfterTheSign", "1 -", refusal("estacionamento: erro de leitura")},
                                         Case{"InsideEstacionamento", "1 4",
                                              refusal("estacionamento: erro de leitura")},
                                         Case{"AfterTheAnswerIsKnown", "1 4 ", answer("67")}),
                         case_name);

// The rest is left from the byte that ended the second number.
INSTANTIATE_TEST_SUITE_P(Rest, FromFile,
                         testing::Values(Case{"AfterSpace", "1 10 rest\n", leaving(answer("67"), " rest\n")},
                                         Case{"AfterLetters", "1 10abc", leaving(answer("67"), "abc")},
                                         Case{"AfterNewlines", "0 2\n\n", leaving(answer(paga), "\n\n")},
                                         Case{"Nothing", "1 48", answer("960")},
                                         Case{"FromTheRefusedToken", "1 x rest",
                                              leaving(refusal("estacionamento: nao e um numero inteiro"), "x rest")}),
                         case_name);

// Reading a closed input is an error and not an end: at_eof finds the stream's error flag set, so
// the reason differs from that for empty input. The hours are named because they are read first.
INSTANTIATE_TEST_SUITE_P(Parkfee, ClosedInput, testing::Values(refusal("horas: erro de leitura")));

// main takes no parameters, so arguments can change neither outcome; one row answers and one
// refuses, with the results the same inputs have without arguments.
INSTANTIATE_TEST_SUITE_P(Parkfee, Arguments,
                         testing::Values(Case{"Answer", "1 10", answer("67")},
                                         Case{"Refusal", "", refusal("horas: a entrada terminou")}),
                         case_name);

}  // namespace
