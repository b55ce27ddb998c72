import { LoginPage } from '../../views/login/LoginPage';

export default function LoginRoute() {
  return <LoginPage />;
}
