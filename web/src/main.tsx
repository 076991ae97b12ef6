import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { adoptTokenFromUrl, callEarly } from './data/api';
import { I18nProvider } from './i18n/I18nContext';
import { Workspace } from './app/Workspace';
import { askFirstWindowEarly } from './app/useSidebarList';
import { formCurrency } from './sessions/sessionFormState';
import { DEFAULT_LANGUAGE } from './i18n/strings';
import './styles/fonts.css';
import './styles/theme.css';
import './styles/layout.css';
import './styles/sidebar.css';
import './styles/dashboard.css';
import './styles/modal.css';
import './styles/settings.css';

adoptTokenFromUrl();

// The first questions go out now, while React builds the page; the views take the answers.
callEarly('getPreferences');
callEarly('aspectDefs');
callEarly('workspaceSummary', { formCurrency: formCurrency() });
askFirstWindowEarly(DEFAULT_LANGUAGE);

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <I18nProvider>
      <Workspace />
    </I18nProvider>
  </StrictMode>,
);
