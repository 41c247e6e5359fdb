#pragma once

/// How musical keys are ordered in lists.
enum class KeyOrder : unsigned char {
    numeric,         ///< by key index
    circleOfFifths,  ///< by place on the circle of fifths, relative minors beside their majors
};

/// Orders musical key indices (0 to 23: twice the tonic plus a mode bit; -1 unknown) for
/// sorting track lists. Stateless; any thread but the render thread.
class QBKeySignatureComparison {
public:
    /// -1, 0 or 1 as `a` sorts before, with or after `b`.
    static int keySignatureCompare(int a, int b, KeyOrder order) noexcept;
    /// The same in the order the "DJSortKeysInCircleOfFifth" setting chooses.
    static int keySignatureCompare(int a, int b);
    /// The order the "DJSortKeysInCircleOfFifth" setting chooses.
    static KeyOrder keyOrderSetting();
    /// The place of a key on the circle of fifths (C 0, G 1, D 2, …); -7 for the unknown key,
    /// so it sorts first.
    static int circleOfFifthsPlace(int key) noexcept;
};
