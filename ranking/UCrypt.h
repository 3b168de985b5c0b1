#pragma once

#include <string>

// Traditional DES crypt(3): 13 characters, the first two being the salt.
std::string Hash(const std::string& text, const std::string& salt);

// Two salt characters from "A".."Z", "a".."z", "0".."9", "." drawn from a small linear
// congruential generator of its own that starts at 0 in every run (the first salt is "AB").
std::string NewSalt();

// Puts the salt generator back to its state at program start, so that a test can
// expect the same salts as a fresh run. Only tests call it.
void ResetSaltSeed();
