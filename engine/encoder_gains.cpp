// Encoder input gains (Q10).
#include "encoder.h"

void Encoder::SetInputGains(double oneDb, double twoDb)
{
    (void)oneDb;
    (void)twoDb;
}
