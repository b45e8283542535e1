#pragma once

// How the worker ends, as the program sees it.
constexpr int kEndedCleanly = 0; // its input ended between two pictures, or the program left
constexpr int kUsageError = 2;   // started with arguments it does not take
constexpr int kBrokenInput = 3;  // its input was not a conversation it can follow
constexpr int kGaveUp = 4;       // a picture took too long, or the library failed for good

// Makes sure a picture that can never be finished is still answered: one that takes longer
// than its deadline, or one during which ImageMagick meets a fatal error (after which it would
// end the process itself) gets a Failure frame on `out`, and the worker ends with kGaveUp.
void answerEvenWhenGivingUp(int out);

// Says Hello on `out`, then converts every picture `in` brings until it ends: a Request, then
// the picture as an open file with a File frame, answered with Icon or Failure. Returns the
// status the worker ends with.
int serve(int in, int out);
