// The proof that a text holds the lines a rewrite put into it: the hashes of a
// few lines that the new text has and the old text lacks. Lines added around
// them, or other lines edited or removed, leave the proof standing, so a
// rewrite can be told apart from its absence even after somebody edited the
// file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "lists/fingerprint.h"
#include "lists/spliced_text.h"

namespace taly {

// The most lines a proof keeps.
inline constexpr std::size_t kMostProofLines = 8;

// The hashes (Fnv1a64 of a line without its CR and LF) of up to kMostProofLines
// lines of after, in order, that differ from the line at their place in before
// and stand nowhere in before. Empty when after brings no such line.
std::vector<std::uint64_t> LineProofOf(std::string_view before, std::string_view after);

// The fingerprints of the text's base and of the text (as FingerprintsOf gives
// them) and LineProofOf(text.Base(), text.Joined()), found from the lines the
// edits touch without the joined text being made, in one walk over the base.
void FingerprintsAndLineProofOf(const SplicedText& text, Fingerprint& ofBase, Fingerprint& ofText,
                                std::vector<std::uint64_t>& proof);

// True when some line of text has a hash of the proof.
bool ProofStands(const std::vector<std::uint64_t>& proof, std::string_view text);

}  // namespace taly
