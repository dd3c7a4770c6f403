#pragma once
// A port's claim is a named mutex of the session, this prefix and the port's name in capitals
// ("Local\Firmlift.Port.COM5"): it marks the port for every process of the session, and a
// second opener finds it taken.
inline constexpr char kClaimPrefix[] = "Local\\Firmlift.Port.";
