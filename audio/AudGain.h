// The gain laws of the audio engine, fixed because songs, the console and mix automation all
// store MIDI values and expect the same loudness from them:
//  - volume (controller 7, send levels): gain = (value / 127)^2, so 127 is unity and 64 about -12 dB;
//  - velocity (clip velocity, output volumes 40..55): 103 is unity and every 24 steps multiply the
//    gain by 8 (about 0.75 dB a step), so 127 gives 8.0 (+18 dB); 0 is silence;
//  - pan and balance (controller 10, 0..127): the side away from the pan is lowered linearly and
//    the near side stays at unity, so 64 plays both sides at 1.0, 0 only the left, 127 only the
//    right. A mono clip goes to both sides before the pan, a stereo clip keeps its sides.
// The inverse functions round to the nearest value, so each value 0..127 comes back unchanged.
#pragma once

double AudMidiVolToGain(int value);
double AudMidiVelToGain(int value);
int AudGainToMidiVol(double gain);
int AudGainToMidiVel(double gain);
// The left and right gains of a pan value.
void AudPanToGains(int pan, double* left, double* right);
// A gain in decibels (-inf for 0) and back.
double AudGainToDb(double gain);
