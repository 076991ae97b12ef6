// The chart dialogs of the workspace and the one place that opens them: the chart dialog
// (one view at a time; opening another replaces it), the second-person picker, the
// relocation dialog, the time-map dialog and the dashboard's sign forecast. A chart action asks the core for the whole
// dialog first, so a client without coordinates gets the alert and no dialog.
import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import type { ClientRow } from '../data/types';
import { ChartDialog } from './ChartDialog';
import type { ChartDialogAnswer, ChartRequest, PickerMode } from './chartDialogTypes';
import { fetchChartDialog } from './fetchChartDialog';
import { RelocationDialog } from './RelocationDialog';
import { SecondPersonPicker } from './SecondPersonPicker';
import { initialSignForecast, SignForecastDialog, type SignForecastState } from './SignForecastDialog';
import { TimeMapDialog } from './TimeMapDialog';

interface ChartViewerActions {
  openChart: (request: ChartRequest) => Promise<void>;
  openPicker: (client: ClientRow, mode: PickerMode) => void;
  openRelocation: (client: ClientRow) => void;
  openTimeMap: (client: ClientRow) => Promise<void>;
  openSignForecast: () => void;
}

const ChartViewerContext = createContext<ChartViewerActions | null>(null);

export function useChartViewer(): ChartViewerActions {
  const actions = useContext(ChartViewerContext);
  if (!actions) throw new Error('useChartViewer outside ChartViewerProvider');
  return actions;
}

function alertFailure(error: unknown) {
  window.alert(error instanceof Error ? error.message : String(error));
}

interface Shown {
  serial: number; // a new view resets the dialog's focus, toggles and answers
  request: ChartRequest;
  answer: ChartDialogAnswer;
}

export function ChartViewerProvider({ children }: { children: ReactNode }) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [picker, setPicker] = useState<{ client: ClientRow; mode: PickerMode } | null>(null);
  const [relocating, setRelocating] = useState<ClientRow | null>(null);
  const [timeMap, setTimeMap] = useState<{ client: ClientRow } | null>(null);
  const [signForecastOpen, setSignForecastOpen] = useState(false);
  const [signForecast, setSignForecast] = useState<SignForecastState>(() => initialSignForecast());
  const serial = useRef(0);

  const openChart = useCallback(async (request: ChartRequest) => {
    const mine = ++serial.current;
    try {
      const answer = await fetchChartDialog(request);
      if (mine === serial.current) setShown({ serial: mine, request, answer });
    } catch (error) {
      if (mine === serial.current) alertFailure(error);
    }
  }, []);

  const openTimeMap = useCallback(async (client: ClientRow) => {
    // The same check as a chart: coordinates first, or the alert and no dialog.
    try {
      await fetchChartDialog({ kind: 'natal', clientId: client.id });
      setTimeMap({ client });
    } catch (error) {
      alertFailure(error);
    }
  }, []);

  const actions = useMemo<ChartViewerActions>(
    () => ({
      openChart,
      openPicker: (client, mode) => setPicker({ client, mode }),
      openRelocation: (client) => setRelocating(client),
      openTimeMap,
      openSignForecast: () => setSignForecastOpen(true),
    }),
    [openChart, openTimeMap],
  );

  const close = useCallback(() => {
    serial.current += 1;
    setShown(null);
  }, []);

  return (
    <ChartViewerContext.Provider value={actions}>
      {children}
      {shown && <ChartDialog key={shown.serial} request={shown.request} initial={shown.answer} onClose={close} />}
      {picker && (
        <SecondPersonPicker
          first={picker.client}
          mode={picker.mode}
          onClose={() => setPicker(null)}
          onChoose={(other) => {
            setPicker(null);
            void openChart({ kind: picker.mode, clientId: picker.client.id, otherClientId: other.id });
          }}
        />
      )}
      {relocating && (
        <RelocationDialog
          onClose={() => setRelocating(null)}
          onDraw={(place) => {
            const client = relocating;
            setRelocating(null);
            void openChart({ kind: 'relocation', clientId: client.id, place });
          }}
        />
      )}
      {timeMap && <TimeMapDialog client={timeMap.client} onClose={() => setTimeMap(null)} />}
      {signForecastOpen && (
        <SignForecastDialog
          state={signForecast}
          onChange={setSignForecast}
          onClose={() => setSignForecastOpen(false)}
        />
      )}
    </ChartViewerContext.Provider>
  );
}
