import QtQuick
import Velkaro.DesignSystem
import Velkaro.App

// The goods receipt screen on its own, for screenshots (VELKARO_ARRIVAL_DEMO picks the demo data).
Rectangle {
    color: AppTheme.background
    ArrivalScreen { anchors.fill: parent }
}
