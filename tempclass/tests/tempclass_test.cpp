// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// What a user of tempclass sees: the bytes on standard output and error, and the exit status.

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

const std::string program = testsupport::program_under_test("TEMPCLASS_PROGRAM", TEMPCLASS_BIN);

Result answer(const std::string& out) { return testsupport::printed(out); }
Result refusal(const std::string& why) { return testsupport::refused("tempclass", why); }

class Tempclass : public testing::TestWithParam<Case> {};

TEST_P(Tempclass, PrintsExactly) { testsupport::check(program, GetParam()); }

// With a minimum of 0, media is the maximum: every band edge is one input away.
INSTANTIATE_TEST_SUITE_P(Bands, Tempclass,
                         testing::Values(Case{"BelowRangeIsError", "0 -11 faro", answer("erro-11\n")},
                                         Case{"MinusTenFallsToTop", "0 -10 faro", answer("classificacaoa+\n-10\n")},
                                         Case{"DStartsAtMinusNine", "0 -9 faro", answer("classificacaod-9\n")},
                                         Case{"ZeroIsD", "0 0 faro", answer("classificacaod0\n")},
                                         Case{"DEndsAtNine", "0 9 faro", answer("classificacaod9\n")},
                                         Case{"TenFallsToTop", "0 10 faro", answer("classificacaoa+\n10\n")},
                                         Case{"ElevenFallsToTop", "0 11 faro", answer("classificacaoa+\n11\n")},
                                         Case{"CStartsAtTwelve", "0 12 faro", answer("classificacaoc12\n")},
                                         Case{"CEndsAtNineteen", "0 19 faro", answer("classificacaoc19\n")},
                                         Case{"TwentyFallsToTop", "0 20 faro", answer("classificacaoa+\n20\n")},
                                         Case{"TwentyOneFallsToTop", "0 21 faro", answer("classificacaoa+\n21\n")},
                                         Case{"BStartsAtTwentyTwo", "0 22 faro", answer("classificacaob22\n")},
                                         Case{"BEndsAtTwentyNine", "0 29 faro", answer("classificacaob29\n")},
                                         Case{"ThirtyFallsToTop", "0 30 faro", answer("classificacaoa+\n30\n")},
                                         Case{"ThirtyOneFallsToTop", "0 31 faro", answer("classificacaoa+\n31\n")},
                                         Case{"AStartsAtThirtyTwo", "0 32 faro", answer("classificacaoa32\n")},
                                         Case{"AEndsAtThirtyFour", "0 34 faro", answer("classificacaoa34\n")},
                                         Case{"ThirtyFiveIsTop", "0 35 faro", answer("classificacaoa+\n35\n")},
                                         Case{"FortyIsTop", "0 40 faro", answer("classificacaoa+\n40\n")},
                                         Case{"AboveRangeIsError", "0 41 faro", answer("erro41\n")},
                                         Case{"SmallestIntIsError", "0 -2147483648 faro", answer("erro-2147483648\n")},
                                         Case{"LargestIntIsError", "0 2147483647 faro", answer("erro2147483647\n")}),
                         case_name);

INSTANTIATE_TEST_SUITE_P(
    Media, Tempclass,
    testing::Values(Case{"OnlyTheMinimumIsHalved", "10 20 lisboa", answer("classificacaob25\n")},
                    Case{"OddMinimumTruncates", "7 0 porto", answer("classificacaod3\n")},
                    Case{"NegativeMinimumTruncatesTowardZero", "-7 0 porto", answer("classificacaod-3\n")},
                    Case{"MinusOneHalvesToZero", "-1 0 porto", answer("classificacaod0\n")},
                    Case{"MediaOfMinusOne", "-3 0 porto", answer("classificacaod-1\n")},
                    Case{"BothNegative", "-3 -9 porto", answer("classificacaoa+\n-10\n")},
                    Case{"MinimumAloneReachesTop", "70 0 porto", answer("classificacaoa+\n35\n")},
                    Case{"LargestInputsPass32Bits", "2147483647 2147483647 x", answer("erro3221225470\n")},
                    Case{"SmallestInputsPass32Bits", "-2147483648 -2147483648 x", answer("erro-3221225472\n")},
                    Case{"ExtremesMixed", "-2147483648 2147483647 x", answer("erro1073741823\n")}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    TokenRules, Tempclass,
    testing::Values(Case{"ThreeLines", "10\n20\nlisboa\n", answer("classificacaob25\n")},
                    Case{"EveryKindOfWhiteSpace", " \t\n\v\f\r10\r\n\v20\f\t lisboa\r\n", answer("classificacaob25\n")},
                    Case{"PlusSigns", "+10 +20 lisboa", answer("classificacaob25\n")},
                    Case{"LeadingZeros", "00010 0000000000000000000020 lisboa", answer("classificacaob25\n")},
                    Case{"WordFollowsDigitsDirectly", "10 20lisboa", answer("classificacaob25\n")},
                    // The bytes just below '0' and just above '9' end a number, and may begin the word.
                    Case{"SlashEndsTheNumber", "0 5/", answer("classificacaod5\n")},
                    Case{"ColonEndsTheNumber", "0 5: faro", answer("classificacaod5\n")},
                    Case{"WordMayLookLikeANumber", "10 20 -5", answer("classificacaob25\n")},
                    Case{"WordOfAnyBytes", "10 20 s\xc3\xa3o", answer("classificacaob25\n")},
                    Case{"WordWithNulAndHighBytes", std::string("10 20 a\0\xff\x01z", 11),
                         answer("classificacaob25\n")},
                    Case{"WordOfOneByte", "10 20 x", answer("classificacaob25\n")},
                    Case{"WordOfFourteen", "10 20 abcdefghijklmn", answer("classificacaob25\n")},
                    Case{"WordOfFifteen", "10 20 abcdefghijklmno", answer("classificacaob25\n")},
                    Case{"WordOfThousands", "0 35 " + std::string(5000, 'w'), answer("classificacaoa+\n35\n")},
                    Case{"MegabyteWord", "0 5 " + std::string(1 << 20, 'w') + " 9", answer("classificacaod5\n")},
                    Case{"MegabyteOfZeros", std::string(1 << 20, '0') + "10 20 x", answer("classificacaob25\n")},
                    Case{"RestOfInputIsNotRead", "10 20 lisboa porto 99 \xff", answer("classificacaob25\n")},
                    Case{"NoNewlineAtEnd", "0 40 x", answer("classificacaoa+\n40\n")}),
    case_name);

INSTANTIATE_TEST_SUITE_P(
    BadInput, Tempclass,
    testing::Values(
        Case{"Empty", "", refusal("valorminimo: a entrada terminou")},
        Case{"OnlyWhiteSpace", " \n\t\r\n", refusal("valorminimo: a entrada terminou")},
        Case{"OneNumber", "10", refusal("valormaximo: a entrada terminou")},
        Case{"NoCity", "10 20", refusal("cidade: a entrada terminou")},
        Case{"NoCityBeforeWhiteSpace", "10 20 \n\t ", refusal("cidade: a entrada terminou")},
        Case{"MinimumIsWord", "lisboa 10 20", refusal("valorminimo: nao e um numero inteiro")},
        Case{"MaximumIsWord", "10 lisboa", refusal("valormaximo: nao e um numero inteiro")},
        Case{"MinimumRunsIntoLetters", "10x 20 lisboa", refusal("valormaximo: nao e um numero inteiro")},
        Case{"LoneSign", "10 - lisboa", refusal("valormaximo: nao e um numero inteiro")},
        Case{"SignAtEnd", "10 +", refusal("valormaximo: nao e um numero inteiro")},
        Case{"Decimal", "1.5 20 lisboa", refusal("valormaximo: nao e um numero inteiro")},
        Case{"SlashIsNoDigit", "/ 0 faro", refusal("valorminimo: nao e um numero inteiro")},
        Case{"ColonIsNoDigit", "0 : faro", refusal("valormaximo: nao e um numero inteiro")},
        Case{"ColonAfterSign", "0 +: faro", refusal("valormaximo: nao e um numero inteiro")},
        Case{"MinimumTooLarge", "2147483648 0 x", refusal("valorminimo: fora do intervalo de 32 bits")},
        Case{"MaximumTooSmall", "0 -2147483649 x", refusal("valormaximo: fora do intervalo de 32 bits")},
        Case{"LargestIntThenADigit", "21474836470 0 x", refusal("valorminimo: fora do intervalo de 32 bits")},
        Case{"SmallestIntThenADigit", "0 -21474836480 x", refusal("valormaximo: fora do intervalo de 32 bits")},
        Case{"ManyDigits", std::string(100, '9') + " 0 x", refusal("valorminimo: fora do intervalo de 32 bits")}),
    case_name);

// A failed write must never look like success, on either shape of answer.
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

INSTANTIATE_TEST_SUITE_P(EveryShape, FailingOutput, testing::Values("10 20 lisboa", "0 35 x", "0 99 x"));

// Each call on the standard streams failing the real way: a failed read is a read error; a failed
// write, or a failed close, where some file systems report a write that failed, is an answer not
// written, though the close comes after the answer is in the file.
class FailingCall : public testing::TestWithParam<testsupport::Fault> {};

TEST_P(FailingCall, IsReported) { testsupport::check(program, GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    OnTheStandardStreams, FailingCall,
    testing::Values(Fault{"Read", Call::read, "10 20 lisboa", refusal("valorminimo: erro de leitura")},
                    Fault{"Write", Call::write, "10 20 lisboa", refusal("erro ao escrever na saida padrao")},
                    Fault{"Close", Call::close, "10 20 lisboa",
                          testsupport::written_yet_refused("classificacaob25\n",
                                                           refusal("erro ao escrever na saida padrao"))}),
    testsupport::fault_name);

// An answer goes out whole or not at all, even to a non-blocking pipe with room for only part of it.
class TightPipe : public testing::TestWithParam<std::tuple<Case, Room>> {};

TEST_P(TightPipe, TakesTheAnswerWholeOrNotAtAll) {
  const auto& [c, room] = GetParam();
  testsupport::check_tight(program, c, room, refusal("erro ao escrever na saida padrao"));
}

INSTANTIATE_TEST_SUITE_P(EveryShape, TightPipe,
                         testing::Combine(testing::Values(Case{"OneLine", "10 20 lisboa", answer("classificacaob25\n")},
                                                          Case{"TwoLines", "0 35 x", answer("classificacaoa+\n35\n")}),
                                          testing::Values(Room::none, Room::one_byte, Room::one_short, Room::enough)),
                         testsupport::room_name);

// Standard input that breaks part-way: what was read must not pass for a whole token, nor the error
// for the end of the input. Once the city name is taken, nothing more is read to fail.
class FailingInput : public testing::TestWithParam<Case> {};

TEST_P(FailingInput, IsReportedWhereItStrikes) { testsupport::check(program, GetParam(), testsupport::Input::failing); }

INSTANTIATE_TEST_SUITE_P(AfterSomeInput, FailingInput,
                         testing::Values(Case{"InsideValorminimo", "10", refusal("valorminimo: erro de leitura")},
                                         Case{"AfterTheSign", "10 -", refusal("valormaximo: erro de leitura")},
                                         Case{"InsideValormaximo", "10 20", refusal("valormaximo: erro de leitura")},
                                         Case{"BeforeCidade", "10 20 ", refusal("cidade: erro de leitura")},
                                         Case{"InsideCidade", "10 20 abc", refusal("cidade: erro de leitura")},
                                         Case{"AfterTheWord", "10 20 abc ", answer("classificacaob25\n")},
                                         Case{"AfterAllThatIsKept", "10 20 abcdefghijklmn",
                                              answer("classificacaob25\n")}),
                         case_name);

// From a regular file, the program takes only what it needs: the next reader of the same file, as
// in `(tempclass; cat) < file`, gets the rest, from the byte that ended the city name or from the
// fifteenth byte of a longer one.
class FromFile : public testing::TestWithParam<Case> {};

TEST_P(FromFile, LeavesTheRestUnread) { testsupport::check(program, GetParam(), testsupport::Input::file); }

const Result b25 = answer("classificacaob25\n");

INSTANTIATE_TEST_SUITE_P(
    Rest, FromFile,
    testing::Values(Case{"AfterTheWord", "10 20 lisboa porto\n", testsupport::leaving(b25, " porto\n")},
                    Case{"AfterANewline", "10 20\nlisboa\n", testsupport::leaving(b25, "\n")},
                    Case{"AfterFourteenBytes", "10 20 abcdefghijklmn rest", testsupport::leaving(b25, " rest")},
                    Case{"PastFourteenBytes", "10 20 abcdefghijklmnopq", testsupport::leaving(b25, "opq")},
                    Case{"Nothing", "10 20 lisboa", b25},
                    Case{"FromTheRefusedToken", "10 x 20",
                         testsupport::leaving(refusal("valormaximo: nao e um numero inteiro"), "x 20")}),
    case_name);

TEST(TempclassInput, ClosedInputIsAReadError) {
  if (const std::string why = testsupport::closed_streams_hidden(); !why.empty()) {
    GTEST_SKIP() << why;
  }
  EXPECT_EQ(testsupport::run(program, "", {.input = testsupport::Input::closed}),
            refusal("valorminimo: erro de leitura"));
}

TEST(TempclassArguments, ChangeNothing) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-x", "7"}, {"lisboa"}}) {
    EXPECT_EQ(testsupport::run(program, "10 20 faro", {.args = args}), answer("classificacaob25\n"));
    EXPECT_EQ(testsupport::run(program, "10 20", {.args = args}), refusal("cidade: a entrada terminou"));
  }
}

}  // namespace
