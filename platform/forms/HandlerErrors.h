#pragma once

#include <QObject>
#include <exception>

// Qt's own frames are built without exceptions: one that unwound through
// them would skip their clean-up, or end the program. Every event handler of
// ours therefore stops what it raises itself and hands it on from here.

/// Hands `error`, raised while `sender` handled an event, to
/// Application->HandleException; should the display itself fail, or no
/// application exist, the error goes to the log. Never throws.
void HandOverError(QObject* sender, const std::exception& error) noexcept;

/// The same for the exception being handled now; call it only inside a catch
/// block. An exception that is no std::exception is handed over as an
/// Exception("Unknown exception").
void HandOverCurrentException(QObject* sender) noexcept;
