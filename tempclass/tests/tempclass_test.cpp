// SPDX-FileCopyrightText: 2026 The parkfee and tempclass developers
//
// SPDX-License-Identifier: MIT

// What a user of tempclass sees: the bytes on standard output and error, and the exit status.

#include <gtest/gtest.h>

#include <string>

#include "cases.hpp"
#include "faults.hpp"
#include "process.hpp"
#include "stream_faults.hpp"
#include "under_test.hpp"

namespace {

// The tables' types and the stream-fault suites, and tempclass as its answers and refusals read.
using namespace testsupport;
using namespace testsupport::under_test;

// Each test instance takes one Case: a name, the bytes of the minimum, the maximum and the city as
// they arrive on standard input, and the result expected. The class adds nothing to gtest's
// fixture; it is the type to which the tables of bands, arithmetic, tokens and refusals below are
// attached.
class Tempclass : public testing::TestWithParam<Case> {};

// One body serves all the tables instantiated for Tempclass. The expected answers hold both the
// grade and media, so a row fails when the number is wrong even if the grade is right.
TEST_P(Tempclass, PrintsExactly) { check(program(), GetParam()); }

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

// These rows pin media = valorminimo / 2 + valormaximo. Division truncates toward zero, so -7
// gives -3 and -1 gives 0. BothNegative tells truncation from rounding down: -3 / 2 is -1, and
// with -9 that makes -10, a gap that takes the top grade, where rounding down would make -11 and
// print erro. The largest inputs give 1073741823 + 2147483647 = 3221225470, past 32 bits; a sum
// wrapped to 32 bits would be graded erro as well, so it is the printed digits that show the sum
// was made in 64.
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

// The city starts at the first byte after the maximum that is not white space, even with nothing
// between them: in `20lisboa` read_int pushes the l back and read_word takes it. Any other byte
// belongs to the word, NUL included, and 0xff comes from getc as 255, which is not EOF. The buffer
// holds 14 bytes and a NUL, so words of 14 and 15 letters stand on either side of the cut; a
// longer one changes nothing, as the city is not used. The literal with a NUL needs its length of
// 11, or it would end after the a.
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
                    Case{"MegabyteWord", "0 5 " + repeated(1 << 20, 'w') + " 9", answer("classificacaod5\n")},
                    Case{"MegabyteOfZeros", repeated(1 << 20, '0') + "10 20 x", answer("classificacaob25\n")},
                    Case{"RestOfInputIsNotRead", "10 20 lisboa porto 99 \xff", answer("classificacaob25\n")},
                    Case{"NoNewlineAtEnd", "0 40 x", answer("classificacaoa+\n40\n")}),
    case_name);

// Values are read in order and the first that fails is the one named, so 2147483648 as a minimum
// is refused before the maximum is looked at. A number that stops early passes its trouble on: 10x
// gives a minimum of 10 and 1.5 a minimum of 1, and the maximum then meets the x or the point. A
// sign with no digit after it is no integer, whether a space or the end of input follows. The city
// has no wrong form; in this table it is refused just when nothing but white space is left for it.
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

// The stream faults (stream_faults.hpp), on either shape of tempclass's answer.
INSTANTIATE_TEST_SUITE_P(EveryShape, FailingOutput, testing::Values("10 20 lisboa", "0 35 x", "0 99 x"));

// The grade, the number and the newline are written by separate calls, but all land in the static
// buffer, so a failed write is first seen by the flush in finish() and not by those calls. When
// only the close fails, the flush has already delivered the whole line, hence an answer on
// standard output together with the refusal. The failed read is reported for valorminimo, the
// first value asked for.
INSTANTIATE_TEST_SUITE_P(OnTheStandardStreams, FailingCall,
                         testing::Values(Fault{"Read", Call::read, "10 20 lisboa",
                                               refusal("valorminimo: erro de leitura")},
                                         Fault{"Write", Call::write, "10 20 lisboa", not_written()},
                                         Fault{"Close", Call::close, "10 20 lisboa",
                                               written_yet_refused("classificacaob25\n", not_written())}),
                         fault_name);

// The two shapes are 17 and 19 bytes long, and each is paired with each room. The newline inside
// the second does not send its first line early, because use_static_buffers makes standard output
// fully buffered; both lines leave together at the flush, which is where a pipe without room for
// them makes itself known.
INSTANTIATE_TEST_SUITE_P(EveryShape, TightPipe,
                         testing::Combine(testing::Values(Case{"OneLine", "10 20 lisboa", answer("classificacaob25\n")},
                                                          Case{"TwoLines", "0 35 x", answer("classificacaoa+\n35\n")}),
                                          testing::Values(Room::none, Room::one_byte, Room::one_short, Room::enough)),
                         room_name);

// Once the city name is taken, nothing more is read to fail.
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

// The rest is left from the byte that ended the city name, or from the fifteenth byte of a longer one.
const Result b25 = answer("classificacaob25\n");

// A word that ends at white space has that byte pushed back, so ` porto` keeps its space. A word
// of 14 bytes fills the buffer, and read_word stops before asking for another byte: after
// abcdefghijklmn the space was never taken, and of a longer word opq is left. A refused maximum
// leaves its x too, since read_int pushes back the byte it could not use. With nothing after the
// city there is no rest to expect, so that row is the plain answer.
INSTANTIATE_TEST_SUITE_P(Rest, FromFile,
                         testing::Values(Case{"AfterTheWord", "10 20 lisboa porto\n", leaving(b25, " porto\n")},
                                         Case{"AfterANewline", "10 20\nlisboa\n", leaving(b25, "\n")},
                                         Case{"AfterFourteenBytes", "10 20 abcdefghijklmn rest", leaving(b25, " rest")},
                                         Case{"PastFourteenBytes", "10 20 abcdefghijklmnopq", leaving(b25, "opq")},
                                         Case{"Nothing", "10 20 lisboa", b25},
                                         Case{"FromTheRefusedToken", "10 x 20",
                                              leaving(refusal("valormaximo: nao e um numero inteiro"), "x 20")}),
                         case_name);

// The error flag on the stream makes at_eof report a failed read where empty input would be
// reported as ended. The minimum is read first, so it is the value named and the other two are
// never asked for.
INSTANTIATE_TEST_SUITE_P(Tempclass, ClosedInput, testing::Values(refusal("valorminimo: erro de leitura")));

// All values come from standard input and main declares no parameters, so arguments given to the
// program must leave both outcomes as they are. The refusal row stops at the city, after both
// numbers have been read, which shows that an argument is not taken in place of the missing word.
INSTANTIATE_TEST_SUITE_P(Tempclass, Arguments,
                         testing::Values(Case{"Answer", "10 20 faro", answer("classificacaob25\n")},
                                         Case{"Refusal", "10 20", refusal("cidade: a entrada terminou")}),
                         case_name);

}  // namespace
