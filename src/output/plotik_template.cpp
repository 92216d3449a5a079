#include "output/plotik_template.h"

namespace kolven {

// One line of the file per line here; a line that is a field name in braces is
// replaced by that field's text.
extern const std::string_view kPlotikTemplate = R"(Plotik parameters file version 4.10b

[Remarks]
*** You can put remarks here. ***


[Data Sizes]

MaxNData
{lineCount}
MaxNFiles
9
NScales
5
NNotes
10
NCaptions
 9
NArrows
 10


[Data Form]

TitleLineNo
1
XlabelLineNo
2
YlabelLineNo
3
DataHeadLineNo
4
ColumnStrings
      X , Y
      X , Y
      X , Y
      X , Y
      X , Y
      X , Y
      X , Y
      X , Y
      X , Y



[Path and Directories]

DataPath
*.XY*

ParamPath
*.PK*

PlotPath
*.PS

DriverPath
*.DLL

LogPath
*.LOG



[Data Files]

NumberOfFiles
 1
FileNames
{dataFileName}





[Overlay Files]

NumberOfFiles
0
FileNames



[Plot File Parameters]

PlotterPort
 4
PlotFileName
*.GL



[Plot Sizes]

PlotForm
8
FormSize
 0 210 0 297
PlotArea
 30 170 20 120
PlotMag
100 100


[Axis Parameters]

AxisSw
 1 1 0 0 2 2
AxisLabel







AxisFunction
 0 0 0 0 0 0
AxisPower
 1 1 1 1 1 1
AxisMin
{axisMin}
AxisMax
{axisMax}
AxisPosition
 0 0 0 0 0 0
AxisAutoScale
 0 0 0 0 0 0


[Axis Scales]

AxisTick
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
AxisSubTick
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
AxisNum
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
AxisGrid
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
AxisMin
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
AxisMax
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
AxisNumStyle
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0


[Aixs LogScales]

LogTick
 1 1 1 1 1 1
LogNum
 2 2 2 2 2 2
LogGrid
 0 0 0 0 0 0


[Axis Options]

FrameColor
 1 1 1 1 1 1
TickColor
 1 1 1 1 1 1
TickLength
 2 2 2 2 2 2
TickAngle
 90 -90 -90 90 90 -90
NumColor
 1 1 1 1 1 1
NumFont
 0 0 0 0 0 0
NumDistance
 0 0 0 0 0 0
NumAngle
 -90 90 90 -90 -90 90
NumWidth
 1 1 1 1 1 1
NumHeight
 4 4 4 4 4 4
NumSpace
 0 0 0 0 0 0
LabelColor
 1 1 1 1 1 1
LabelFont
 0 0 0 0 0 0
LabelDistance
 0 0 0 0 0 0
LabelAngle
 -90 90 90 -90 -90 90
LabelWidth
 1 1 1 1 1 1
LabelHeight
 5 5 5 5 5 5
LabelSpace
 0 0 0 0 0 0
LabelPosition
 50 50 50 50 100 100
GridColor
 1 1 1 1 1 1
GridLength
 100 140 100 140 0 0
GridAngle
 90 -90 -90 90 90 -90
GridStyle
 2 2 2 2 2 2
GridPeriod
 1 1 1 1 1 1


[Data Operators]

DataZero
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
DataPower
 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1
DataMag
 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1
DataShift
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
DataMin
 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38 -3.4E+38
DataMax
 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38 3.4E+38
DataSmooth
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
DataAxis
 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0
DataClip
 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3


[File Operators]

FileOprator
 0 0 0 0 0 0 0 0 0
FileObject
 0 0 0 0 0 0 0 0 0


[MathFunction Operators]

CalcSwitch
 0 0 0 0 0 0 0 0 0
AutoRange
 1 1 1 1 1 1 1 1 1
ParamRange
 0 10 1 0 10 1 0 10 1 0 10 1 0 10 1 0 10 1 0 10 1 0 10 1 0 10 1
Xfunction
x
x
x
x
x
x
x
x
x

Yfunction
y
y
y
y
y
y
y
y
y



[Math Variables]



[Fitting Parameters]

FitFunctions










InitialParams
 0

Range
 -3.4E+38 3.4E+38 -3.4E+38 3.4E+38


[Differentiation Parameters]

Orders
 0 0 0 0 0 0 0 0 0


[Integration Parameters]

FileNumber
 0
Range
 -3.4E+38 3.4E+38


[Sort Parameters]

Orders
 0 0 0 0 0 0 0 0 0


[Mark Styles]

MarkColor
 1 2 3 4 5 6 7 8 0
MarkType
 0 0 0 0 0 0 0 0 0
MarkSize
 2 2 2 2 2 2 2 2 2


[Error-bar Styles]

ErrorBarColor
 1 2 3 4 5 6 7 8 0
ErrorBarType
 1 1 1 1 1 1 1 1 1
ErrorBarSize
 1 1 1 1 1 1 1 1 1


[Bar Styles]

BarColor
 1 2 3 4 5 6 7 8 0
BarType
 0 0 0 0 0 0 0 0 0
BarSize
 0 0 0 0 0 0 0 0 0


[Line Styles]

LineColor
 4 2 3 4 5 6 7 8 0
LineType
 1 2 3 4 5 6 7 1 1
LineSize
 0 1 2 3 10 15 15 0 0
Spline
 0 0 0 0 0 0 0 0 0


[Arrow Styles]

ArrowColor
 1 1 1 1 1 1 1 1 1 1
ArrowType
 0 0 0 0 0 0 0 0 0 0
ArrowSize
 2 2 2 2 2 2 2 2 2 2
ArrowX1
 0 0 0 0 0 0 0 0 0 0
ArrowY1
 90 80 70 60 50 40 30 20 10 0
ArrowX2
 10 10 10 10 10 10 10 10 10 10
ArrowY2
 90 80 70 60 50 40 30 20 10 0
LineType
 1 1 1 1 1 1 1 1 1 1
LineSize
 0 0 0 0 0 0 0 0 0 0


[Note Styles]

NoteColor
 1 1 1 1 1 1 1 1 1 1
NoteFont
 0 0 0 0 0 0 0 0 0 0
NoteRefPoint
 0 0 0 0 0 0 0 0 0 0
NoteX
 10 10 10 10 10 10 10 10 10 10
NoteY
 90 80 70 60 50 40 30 20 10 0
NoteWidth
 1 1 1 1 1 1 1 1 1 1
NoteHeight
 4 4 4 4 4 4 4 4 4 4
NoteSpace
 0 0 0 0 0 0 0 0 0 0
NoteDirection
 0 0 0 0 0 0 0 0 0 0
NoteStrings











[Caption Styles]

CaptionColor
 0 0 0 0 0 0 0 0 0
CaptionFont
 0 0 0 0 0 0 0 0 0
CaptionRefPoint
 0 0 0 0 0 0 0 0 0
CaptionX
 0 0 0 0 0 0 0 0 0
CaptionY
 150 145 140 135 130 125 120 115 110
CaptionWidth
 1 1 1 1 1 1 1 1 1
CaptionHeight
 4 4 4 4 4 4 4 4 4
CaptionSpace
 0 0 0 0 0 0 0 0 0
CaptionDirection
 0 0 0 0 0 0 0 0 0
CaptionStrings









{caption}
[End of file]
)";

}  // namespace kolven
