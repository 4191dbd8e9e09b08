// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// What a user of parkfee sees: the bytes on standard output and error, and the exit status.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <tuple>
#include <vector>

#include "cases.hpp"
#include "faults.hpp"
#include "process.hpp"
#include "program.hpp"

namespace {

using testsupport::Call;
using testsupport::Case;
using testsupport::case_name;
using testsupport::Fault;
using testsupport::Output;
using testsupport::Result;
using testsupport::Room;

const std::string program = testsupport::program_under_test("PARKFEE_PROGRAM", PARKFEE_BIN);

Result answer(const std::string& out) { return testsupport::printed(out); }
Result refusal(const std::string& why) { return testsupport::refused("parkfee", why); }

class Parkfee : public testing::TestWithParam<Case> {};

TEST_P(Parkfee, PrintsExactly) { testsupport::check(program, GetParam()); }

const std::string paga = "paga 3 euros";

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

INSTANTIATE_TEST_SUITE_P(HoursChangeNothing, Parkfee,
                         testing::Values(Case{"Hours999", "999 10", answer("67")}, Case{"Hours0", "0 10", answer("67")},
                                         Case{"HoursNegative", "-5 2", answer(paga)},
                                         Case{"HoursSmallest", "-2147483648 3", answer("960")},
                                         Case{"HoursLargest", "2147483647 10", answer("67")}),
                         case_name);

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
                    Case{"MegabyteOfWhiteSpace", std::string(1 << 20, ' ') + "1 4", answer("67")},
                    Case{"MegabyteOfZeros", "1 " + std::string(1 << 20, '0') + "3", answer("960")}),
    case_name);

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

// A failed write must never look like success, whichever answer was being written.
class FailingOutput : public testing::TestWithParam<std::string> {};

TEST_P(FailingOutput, FullDeviceIsReported) {
  if (const std::string why = testsupport::cannot_stage(Output::dev_full); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(testsupport::run(program, GetParam(), {.output = Output::dev_full}),
            refusal("erro ao escrever na saida padrao"));
}

TEST_P(FailingOutput, ClosedOutputIsReported) {
  if (const std::string why = testsupport::closed_streams_hidden(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(testsupport::run(program, GetParam(), {.output = Output::closed}),
            refusal("erro ao escrever na saida padrao"));
}

// On Unix a pipe with no reader ends its writer by SIGPIPE, silently, as it ends any filter;
// Windows and WASI have no such signal, and there the failed write is reported.
TEST_P(FailingOutput, NoReaderEndsTheRunAsAnyFilter) {
  const Result expected = testsupport::windows_program() || testsupport::wasi_program()
                              ? refusal("erro ao escrever na saida padrao")
                              : Result{"", "", 128 + SIGPIPE, ""};
  EXPECT_EQ(testsupport::run(program, GetParam(), {.output = Output::no_reader}), expected);
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, FailingOutput, testing::Values("1 2", "1 10", "1 100"));

// Each call on the standard streams failing the real way: a failed read is a read error; a failed
// write, or a failed close, where some file systems report a write that failed, is an answer not
// written, though the close comes after the answer is in the file.
class FailingCall : public testing::TestWithParam<testsupport::Fault> {};

TEST_P(FailingCall, IsReported) { testsupport::check(program, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    OnTheStandardStreams, FailingCall,
    testing::Values(Fault{"Read", Call::read, "1 10", refusal("horas: erro de leitura")},
                    Fault{"Write", Call::write, "1 10", refusal("erro ao escrever na saida padrao")},
                    Fault{"Close", Call::close, "1 10",
                          testsupport::written_yet_refused("67", refusal("erro ao escrever na saida padrao"))}),
    testsupport::fault_name);

// An answer goes out whole or not at all, even to a non-blocking pipe with room for only part of it.
class TightPipe : public testing::TestWithParam<std::tuple<Case, Room>> {};

TEST_P(TightPipe, TakesTheAnswerWholeOrNotAtAll) {
  const auto& [c, room] = GetParam();
  testsupport::check_tight(program, c, room, refusal("erro ao escrever na saida padrao"));
}

INSTANTIATE_TEST_SUITE_P(EveryShape, TightPipe,
                         testing::Combine(testing::Values(Case{"Paga", "1 2", answer(paga)},
                                                          Case{"NineSixty", "1 100", answer("960")}),
                                          testing::Values(Room::none, Room::one_byte, Room::one_short, Room::enough)),
                         testsupport::room_name);

// Standard input that breaks part-way: what was read must not pass for a whole number, nor the
// error for the end of the input. Once the answer is known, nothing more is read to fail.
class FailingInput : public testing::TestWithParam<Case> {};

TEST_P(FailingInput, IsReportedWhereItStrikes) { testsupport::check(program, GetParam(), testsupport::Input::failing); }

INSTANTIATE_TEST_SUITE_P(AfterSomeInput, FailingInput,
                         testing::Values(Case{"InsideHoras", "1", refusal("horas: erro de leitura")},
                                         Case{"BeforeEstacionamento", "1 ", refusal("estacionamento: erro de leitura")},
                                         Case{"AfterTheSign", "1 -", refusal("estacionamento: erro de leitura")},
                                         Case{"InsideEstacionamento", "1 4",
                                              refusal("estacionamento: erro de leitura")},
                                         Case{"AfterTheAnswerIsKnown", "1 4 ", answer("67")}),
                         case_name);

// From a regular file, the program takes only what it needs: the next reader of the same file, as
// in `(parkfee; cat) < file`, gets the rest, from the byte that ended the second number.
class FromFile : public testing::TestWithParam<Case> {};

TEST_P(FromFile, LeavesTheRestUnread) { testsupport::check(program, GetParam(), testsupport::Input::file); }

INSTANTIATE_TEST_SUITE_P(
    Rest, FromFile,
    testing::Values(Case{"AfterSpace", "1 10 rest\n", testsupport::leaving(answer("67"), " rest\n")},
                    Case{"AfterLetters", "1 10abc", testsupport::leaving(answer("67"), "abc")},
                    Case{"AfterNewlines", "0 2\n\n", testsupport::leaving(answer(paga), "\n\n")},
                    Case{"Nothing", "1 48", answer("960")},
                    Case{"FromTheRefusedToken", "1 x rest",
                         testsupport::leaving(refusal("estacionamento: nao e um numero inteiro"), "x rest")}),
    case_name);

TEST(ParkfeeInput, ClosedInputIsAReadError) {
  if (const std::string why = testsupport::closed_streams_hidden(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(testsupport::run(program, "", {.input = testsupport::Input::closed}), refusal("horas: erro de leitura"));
}

TEST(ParkfeeArguments, ChangeNothing) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-x", "7"}, {"1", "2", "3"}}) {
    EXPECT_EQ(testsupport::run(program, "1 10", {.args = args}), answer("67"));
    EXPECT_EQ(testsupport::run(program, "", {.args = args}), refusal("horas: a entrada terminou"));
  }
}

}  // namespace
