#pragma once
// The characters that end a line the instrument sends: a carriage return, a line feed, or both.

inline constexpr int kLineFeed = 10;
inline constexpr int kCarriageReturn = 13;
