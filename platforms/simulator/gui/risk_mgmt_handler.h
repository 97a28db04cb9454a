// Asks the user for the verdict of a chip-card transaction.
#pragma once

#include <QObject>

#include "platforms/simulator/gui/glue/sim_glue.h"

class RiskManagmentHandler : public QObject {
 public:
  using QObject::QObject;

  // Shows the modal question and returns the answer; again: the question
  // follows a communication failure.
  icc_verdict askVerdict(int again);

 private:
  icc_verdict verdict = ICC_DECLINE;
};
