#pragma once

namespace orsel {

// Sizes of the pieces the memo screens share: the linked text and the attachment picture.
struct MemoPartsStyle {
    // Linked text asks for this width until it has one, and keeps at least the smaller one.
    int textHintWidth = 200;
    int textMinimumWidth = 40;
    // Where the strike-through line runs, as a part of the ascent above the baseline.
    qreal strikeThroughRise = 0.65;

    // The picture mark drawn while an attachment has not loaded.
    int placeholderMarkMaxSide = 22;
    qreal placeholderMarkPen = 1.6;
    int placeholderMarkRadius = 3;
};

inline const MemoPartsStyle kMemoPartsStyle{};

}  // namespace orsel
