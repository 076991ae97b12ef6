import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { adoptTokenFromUrl } from './api/api';
import { I18nProvider } from './i18n/I18nContext';
import { Workspace } from './workspace/Workspace';
import './styles/fonts.css';
import './styles/theme.css';
import './styles/layout.css';
import './styles/sidebar.css';
import './styles/dashboard.css';
import './styles/modal.css';
import './styles/settings.css';

adoptTokenFromUrl();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <I18nProvider>
      <Workspace />
    </I18nProvider>
  </StrictMode>,
);
