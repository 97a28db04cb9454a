// Asks the user for the verdict of a chip-card transaction.
#pragma once

#include <QObject>

#include "platforms/simulator/gui/glue/sim_glue.h"

class SkinnedDialog;

class RiskManagmentHandler : public QObject {
 public:
  using QObject::QObject;

  // Shows the modal question and returns the answer; again: the question
  // follows a communication failure, and going online is not offered.
  // Closed without an answer, the question declines.
  icc_verdict askVerdict(int again);

  // The answers, each ending the question.
  void online();
  void offline();
  void decline();

 private:
  void answer(icc_verdict v);

  icc_verdict verdict = ICC_DECLINE;
  SkinnedDialog* dialog = nullptr;  // the question under way
};
