#pragma once
// Results of modal windows and message boxes. The station stores and compares these numbers, so
// they keep their values; 99 is a standard form's "record chosen" result.

enum ModalResult {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    mrClose = 11
};
