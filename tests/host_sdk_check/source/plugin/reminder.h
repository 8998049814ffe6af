#pragma once

class Canvas;
class Console;

void DrawReminder(Canvas& canvas, Console& console);
void DrawFrame(Canvas& canvas, Console& console);
