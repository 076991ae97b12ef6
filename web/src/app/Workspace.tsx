// The one screen: sidebar, main area (dashboard or client card), modals and the
// scroll-to-top control. Holds view state only; data and rules come from the core.
import { useCallback, useEffect, useRef, useState } from 'react';
import { flushSync } from 'react-dom';
import { useI18n } from '../i18n/I18nContext';
import { setModelSettingsInUse } from '../ai/modelAction';
import { loadAspectDefs, type AspectDef } from '../settings/chartSettings';
import { loadPreferences, storePreference } from '../settings/preferences';
import { draftFromPreferences, INITIAL_DRAFT, type SettingsDraft } from '../settings/settingsDraft';
import { SettingsDraftProvider } from '../settings/settingsContext';
import { ClientCardHeader } from '../clients/ClientCardHeader';
import { ClientModals, type ClientModalState } from '../clients/ClientModals';
import { JourneyModal } from '../journey/JourneyModal';
import { BirthPlaceReviewModal } from '../places/BirthPlaceReviewModal';
import { ChartViewerProvider } from '../chart/ChartViewer';
import { OutreachProvider } from '../outreach/OutreachProvider';
import { ClientCardSlot } from './ClientCardSlot';
import { Dashboard } from './Dashboard';
import { DatabaseProblem } from './DatabaseProblem';
import { WorkspaceDataProvider } from '../data/dataContext';
import type { ModalId } from '../ui/modalStack';
import { PrivacyModal } from './PrivacyModal';
import { ScrollToTopButton } from './ScrollToTopButton';
import { Sidebar } from './Sidebar';
import { useSelectedClient } from './useSelectedClient';
import { useWorkspaceData } from './useWorkspaceData';

export function Workspace() {
  const { t, language, switchLanguage } = useI18n();
  const { summary, versions, write, summarySettled, refreshSummaryIfCurrencyChanged, loadFailure, reloadEverything } =
    useWorkspaceData();
  const { selectedClient, select: selectClient, close: closeCard } = useSelectedClient(versions.clients);
  const [settings, setSettings] = useState<SettingsDraft>(INITIAL_DRAFT);
  const [aspectDefs, setAspectDefs] = useState<AspectDef[]>([]);
  const [openModals, setOpenModals] = useState<Set<ModalId>>(new Set());
  const [, setDismissedOps] = useState<Record<string, string>>({});
  const [preferencesState, setPreferencesState] = useState<'pending' | 'loaded' | 'failed'>('pending');
  const mainRef = useRef<HTMLElement>(null);
  const [clientModal, setClientModal] = useState<ClientModalState>(null);
  const [tagFilter, setTagFilter] = useState('');
  const [journeyClient, setJourneyClient] = useState<{ id: string; name: string } | null>(null);
  const [removingId, setRemovingId] = useState<string | null>(null);

  const openModal = useCallback((id: ModalId) => setOpenModals((open) => new Set(open).add(id)), []);
  const closeModal = useCallback(
    (id: ModalId) =>
      setOpenModals((open) => {
        const next = new Set(open);
        next.delete(id);
        return next;
      }),
    [],
  );

  // Model requests use the key and model as typed, saved or not, once the stored ones are known.
  useEffect(() => {
    if (preferencesState !== 'pending') setModelSettingsInUse(settings);
  }, [settings, preferencesState]);

  // Right after a write the card stays until the summary including it has come, so the
  // dashboard never opens on figures from before.
  const selectedId = selectedClient?.id ?? null;
  const returnToDashboard = useCallback(async () => {
    await summarySettled();
    closeCard(selectedId);
    refreshSummaryIfCurrencyChanged();
  }, [selectedId, summarySettled, closeCard, refreshSummaryIfCurrencyChanged]);

  // Start-up: preferences (language, settings) and the aspect table. The data layer asks
  // for the summary by itself, and the core refreshes the outreach list when it opens
  // the database.
  useEffect(() => {
    let cancelled = false;
    (async () => {
      try {
        const prefs = await loadPreferences();
        if (cancelled) return;
        setSettings(draftFromPreferences(prefs));
        setDismissedOps(prefs['orbisk-dismissed-ops'] ?? {});
        if (prefs['orbisk-lang']) await switchLanguage(prefs['orbisk-lang']);
        if (!cancelled) setPreferencesState('loaded');
      } catch (error) {
        console.error('Error loading preferences:', error);
        if (!cancelled) setPreferencesState('failed');
      }
    })();
    loadAspectDefs().then(
      (defs) => !cancelled && setAspectDefs(defs),
      (error) => console.error('Error loading aspect table:', error),
    );
    return () => {
      cancelled = true;
    };
  }, [switchLanguage]);

  // A restore or the demo data: back to the dashboard, and every view asks again.
  const practiceReplaced = useCallback(() => {
    closeCard(selectedId);
    reloadEverything();
  }, [closeCard, selectedId, reloadEverything]);

  const chooseLanguage = useCallback(
    async (code: string) => {
      await switchLanguage(code);
      storePreference('orbisk-lang', code).catch((error) => console.error('Error saving language:', error));
    },
    [switchLanguage],
  );

  return (
    <WorkspaceDataProvider versions={versions} write={write}>
      <SettingsDraftProvider value={settings}>
        <ChartViewerProvider>
          <OutreachProvider astrologerName={settings.astrologerName} onSelectClient={selectClient}>
            <div className="workspace" lang={language.code} data-preferences={preferencesState}>
              <a
                className="skip-link"
                href="#main-area"
                onClick={(event) => {
                  event.preventDefault();
                  mainRef.current?.focus();
                }}>
                {t('skipToMain')}
              </a>
              <Sidebar
                selectedClientId={selectedClient?.id ?? null}
                onSelectClient={selectClient}
                onChooseLanguage={chooseLanguage}
                onOpenPrivacy={() => openModal('privacy')}
                settings={settings}
                onSettingsChange={setSettings}
                aspectDefs={aspectDefs}
                tagFilter={tagFilter}
                onTagFilterChange={setTagFilter}
                onNewClient={() => setClientModal({ kind: 'new' })}
                onReviewBirthPlaces={() => openModal('birthPlaceReview')}
                onPracticeReplaced={practiceReplaced}
              />
              <main className="main-area" id="main-area" tabIndex={-1} ref={mainRef}>
                <DatabaseProblem loadFailure={loadFailure} onRecovered={reloadEverything} />
                {selectedClient ? (
                  <ClientCardSlot
                    client={selectedClient}
                    removing={removingId === selectedClient.id}
                    header={
                      <ClientCardHeader
                        client={selectedClient}
                        onEdit={(client) => setClientModal({ kind: 'edit', client })}
                        onTagFilter={setTagFilter}
                        // Applied before the delete is sent, so the views that ask about the
                        // client have left the page with their questions.
                        onDeleting={(id) => flushSync(() => setRemovingId(id))}
                        onDeleted={returnToDashboard}
                        onJourney={(client) => setJourneyClient({ id: client.id, name: client.name })}
                      />
                    }
                    onReturn={returnToDashboard}
                  />
                ) : (
                  <Dashboard stats={summary.stats} onOpenClient={selectClient} />
                )}
              </main>
              {openModals.has('privacy') && (
                <PrivacyModal astrologerName={settings.astrologerName} onClose={() => closeModal('privacy')} />
              )}
              <ClientModals
                state={clientModal}
                onClose={() => setClientModal(null)}
                onSaved={() => setClientModal(null)}
              />
              {openModals.has('birthPlaceReview') && (
                <BirthPlaceReviewModal
                  onClose={() => closeModal('birthPlaceReview')}
                  onOpenCard={(client) => {
                    closeModal('birthPlaceReview');
                    selectClient(client);
                  }}
                />
              )}
              {journeyClient && <JourneyModal client={journeyClient} onClose={() => setJourneyClient(null)} />}
              <ScrollToTopButton mainArea={mainRef} />
            </div>
          </OutreachProvider>
        </ChartViewerProvider>
      </SettingsDraftProvider>
    </WorkspaceDataProvider>
  );
}
